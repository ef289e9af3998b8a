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
  std::string digits = wholeText(whole);
  if (!digits.empty() && digits[0] == '-') return digits + " ";
  return " " + digits + " ";
}

}  // namespace marevol
