/*
 * Turns whole numbers held as long double into decimal text, through an integer conversion when
 * they are small and through snprintf otherwise.
 */
#include "platform/numbers.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace marevol {

void appendWholeText(std::string& out, long double whole) {
  // A NaN fails these comparisons and so never reaches the integer conversion.
  if (whole > -kSmallWholeLimit && whole < kSmallWholeLimit && whole == roundHalfEven(whole)) {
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

std::string printedNumberText(long double whole) {
  const std::string digits = wholeText(whole);
  std::string text;
  text.reserve(digits.size() + 2);
  // The blank takes the place of a minus sign: 5 gives " 5 ", -5 gives "-5 ".
  if (digits[0] != '-') text.push_back(' ');
  text.append(digits);
  text.push_back(' ');
  return text;
}

}  // namespace marevol
