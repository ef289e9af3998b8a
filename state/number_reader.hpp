// Reading a number from text, as the command line and the course file are read:
// blanks, tabs, line feeds and carriage returns inside are ignored; then an
// optional sign, digits, an optional decimal point with digits and an optional
// E or D exponent; or &H hexadecimal / &O (or & and a digit) octal whole
// numbers. Reading stops at the first character that cannot continue the
// number; a text without digits is 0.
//
// Details of the conversion:
// - Blanks, tabs, LF and CR are skipped everywhere, also between the digits and
//   between sign and digits (" 1 5" is 15, "- 5" is -5); after an "&" only
//   blanks are not: from the "&" on, a blank or any other character that is
//   not a digit of the base ends the number ("&H1 0" is 1, "& 17" is 0), while
//   tabs and line breaks are still skipped ("&H1<TAB>0" is 16).
// - Letters are accepted in either case: e/E and d/D for the exponent, h/H and
//   o/O after "&", a..f/A..F as hexadecimal digits.
// - "&H" / "&O" / "&" followed by an octal digit give a plain non-negative whole
//   number: no sign, no 16-bit wrap-around ("&HFFFF" is 65535); only a value
//   beyond the single-precision range is an overflow. "&" followed by 8 or 9 is
//   0 (no octal digit).
// - A decimal number is rounded once, correctly (to nearest, ties to even), from
//   its exact decimal value to single precision, whatever the number of digits
//   of the mantissa or of the exponent ("1E999999999999" is an overflow,
//   "1E-999999999999" is 0). A value too small for single precision becomes 0;
//   a value whose rounding reaches beyond the largest single value is an
//   overflow. An exponent letter without digits counts as exponent 0 ("1E" is 1).
// - Negative zero is read as 0.
// - On overflow, `value` is the largest single-precision value with the number's
//   sign and `overflow` is true.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace marevol {

struct NumberReading {
  float value = 0.0f;
  bool overflow = false;  // the value does not fit in single precision
};

NumberReading readNumberText(std::string_view text);

// The nearest single-precision value of a plain decimal text such as "0.25e3",
// read with std::strtof; `outOfRange` is set when the value lies beyond the
// single-precision range or rounds to zero. The scanner uses it where the C++
// library has no float std::from_chars (the browser build); a test holds the
// two to the same results.
float strtofNearest(const std::string& text, bool& outOfRange);

// The same conversion, fed one character at a time, in constant memory however
// long the text is (the course file reader hands over every character of a
// number's text up to its separator). Once the number has ended, further
// characters are ignored.
class NumberScanner {
 public:
  // Takes the next character of the text. Returns false once the number has
  // ended (this character or an earlier one could not continue it).
  bool feed(unsigned char c);
  // The value of the characters fed so far.
  NumberReading result() const;
  // Starts a new, empty text.
  void reset() { *this = NumberScanner(); }

 private:
  enum class State : std::uint8_t {
    start,
    intDigits,
    fracDigits,
    expStart,
    expSign,
    expDigits,
    ampersand,
    hexDigits,
    octDigits,
    done
  };
  // Significant decimal digits kept exactly; beyond these only the news that a
  // non-zero digit was dropped is kept, which is enough for correct rounding.
  static constexpr std::size_t kKeptDigits = 400;

  void addMantissaDigit(int digit, bool fraction);
  void addBits(unsigned value, int count);
  NumberReading decimalResult() const;
  NumberReading wholeResult() const;

  State state_ = State::start;
  bool negative_ = false;
  bool expNegative_ = false;
  bool whole_ = false;  // an &H / &O number
  // Decimal: the value is 0.<digits_> * 10^(decExp_ +/- exponent_).
  std::array<char, kKeptDigits> digits_{};
  std::size_t digitCount_ = 0;
  bool droppedNonZero_ = false;
  std::int64_t decExp_ = 0;
  std::int64_t exponent_ = 0;
  // &H / &O: the leading (up to) 64 significant bits, how many bits followed
  // them and whether any of those was a one.
  std::uint64_t bits_ = 0;
  int bitCount_ = 0;
  std::int64_t extraBits_ = 0;
  bool extraNonZero_ = false;
};

}  // namespace marevol
