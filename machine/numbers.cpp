/*
 * Turns whole numbers into decimal text, either bare or with a sign position and a trailing blank.
 * Numbers that isSmallWhole takes go through a 64-bit integer and std::to_chars; any other goes
 * through snprintf.
 */
#include "machine/numbers.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace marevol {

void appendWholeText(std::string& out, long double whole) {
  if (isSmallWhole(whole)) {
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, smallWholeToInt(whole));
    out.append(digits, r.ptr);
    return;
  }
  char buf[64];
  // A negative zero has no sign of its own.
  std::snprintf(buf, sizeof buf, "%.0Lf", whole == 0 ? 0.0L : whole);
  out.append(buf);
}

std::string wholeText(long double whole) {
  std::string text;
  appendWholeText(text, whole);
  return text;
}

std::optional<std::string_view> printedSmallNumberText(long double whole, SmallNumberChars& out) {
  if (!isSmallWhole(whole)) return std::nullopt;
  const std::int64_t n = smallWholeToInt(whole);  // a negative zero gives 0: no sign of its own
  char* p = out.data();
  if (n >= 0) *p++ = ' ';
  // The end given to to_chars is one short of the array, which keeps a place for the trailing
  // blank: -8999999999999999 takes 17 characters, 18 with the blank, of the 24.
  p = std::to_chars(p, out.data() + out.size() - 1, n).ptr;  // at most 17 characters with the sign
  *p++ = ' ';
  return std::string_view(out.data(), static_cast<std::size_t>(p - out.data()));
}

std::string printedNumberText(long double whole) {
  SmallNumberChars small;
  if (const auto text = printedSmallNumberText(whole, small)) return std::string(*text);
  const std::string digits = wholeText(whole);
  std::string text;
  text.reserve(digits.size() + 2);
  if (digits[0] != '-') text.push_back(' ');
  text.append(digits);
  text.push_back(' ');
  return text;
}

}  // namespace marevol
