#include "platform/numbers.hpp"

#include <cstdio>

namespace marevol {

std::string wholeText(long double whole) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0Lf", whole);
  std::string s(buf);
  if (s == "-0") s = "0";
  return s;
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
