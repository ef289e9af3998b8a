// Reading a number from text, as the command line and the course file are read:
// blanks, tabs, line feeds and carriage returns inside are ignored; then an
// optional sign, digits, an optional decimal point with digits and an optional
// E or D exponent; or &H hexadecimal / &O (or & and a digit) octal whole
// numbers. Reading stops at the first character that cannot continue the
// number; a text without digits is 0.
#pragma once

#include <string_view>

namespace marevol {

struct NumberReading {
  float value = 0.0f;
  bool overflow = false;  // the value does not fit in single precision
};

NumberReading readNumberText(std::string_view text);

}  // namespace marevol
