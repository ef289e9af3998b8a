#include "platform/numbers.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace marevol {

std::string wholeText(long double whole) {
  if (whole > -kSmallWholeLimit && whole < kSmallWholeLimit && whole == roundHalfEven(whole)) {
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, smallWholeToInt(whole));
    return std::string(digits, r.ptr);
  }
  char buf[64];
  // A negative zero has no sign of its own.
  std::snprintf(buf, sizeof buf, "%.0Lf", whole == 0 ? 0.0L : whole);
  return buf;
}

std::string printedNumberText(long double whole) {
  const std::string digits = wholeText(whole);
  std::string text;
  text.reserve(digits.size() + 2);
  if (digits[0] != '-') text.push_back(' ');
  text.append(digits);
  text.push_back(' ');
  return text;
}

}  // namespace marevol
