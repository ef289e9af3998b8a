/*
 * Writes numbers and counts for messages.
 */
#include "tools/course/course_text.hpp"

#include <cmath>
#include <cstdio>

#include "machine/numbers.hpp"

namespace marevol {

std::string numberText(long double v) {
  // From 1e15 on whole numbers take the nine-digit form too: 2e15 becomes "2e+15".
  if (v == std::floor(v) && std::fabs(v) < 1e15L) return wholeText(v);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.9Lg", v);
  return buf;
}

std::string plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}
}  // namespace marevol
