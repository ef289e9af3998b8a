// Numbers and counts as the course tool's messages write them.
#pragma once

#include <cstddef>
#include <string>

namespace marevol {

// A whole number without a decimal point, anything else with nine significant digits.
std::string numberText(long double v);
// "1 course", "2 courses".
std::string plural(std::size_t n, const char* one, const char* many);

}  // namespace marevol
