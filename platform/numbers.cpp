#include "platform/numbers.hpp"

#include <cstdio>

namespace marevol {

std::string wholeText(long double whole) {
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
