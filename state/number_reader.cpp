#include "state/number_reader.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

namespace marevol {

namespace {

// Exponents and digit positions are counted with saturation at this bound; a
// value this far from 1 is an overflow or 0 in any case, and sums of two such
// numbers stay far inside the 64-bit range.
constexpr std::int64_t kSaturate = 1'000'000'000'000LL;

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t s = a + b;  // |a|, |b| <= kSaturate: cannot overflow
  if (s > kSaturate) return kSaturate;
  if (s < -kSaturate) return -kSaturate;
  return s;
}

bool isIgnored(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int digitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool isExponentLetter(unsigned char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

NumberReading overflowReading(bool negative) {
  float m = std::numeric_limits<float>::max();
  return {negative ? -m : m, true};
}

}  // namespace

void NumberScanner::addMantissaDigit(int digit, bool fraction) {
  if (digitCount_ == 0 && digit == 0) {
    // A leading zero: it only moves the decimal point when it stands after it.
    if (fraction) decExp_ = saturatingAdd(decExp_, -1);
    return;
  }
  if (digitCount_ < kKeptDigits) {
    digits_[digitCount_++] = static_cast<char>('0' + digit);
  } else if (digit != 0) {
    droppedNonZero_ = true;
  }
  if (!fraction) decExp_ = saturatingAdd(decExp_, 1);
}

void NumberScanner::addBits(unsigned value, int count) {
  for (int b = count - 1; b >= 0; --b) {
    unsigned bit = (value >> b) & 1U;
    if (bitCount_ == 0 && bit == 0) continue;  // leading zero bit
    if (bitCount_ < 64) {
      bits_ = (bits_ << 1) | bit;
      ++bitCount_;
    } else {
      extraBits_ = saturatingAdd(extraBits_, 1);
      if (bit != 0) extraNonZero_ = true;
    }
  }
}

bool NumberScanner::feed(unsigned char c) {
  switch (state_) {
    case State::done: return false;

    case State::ampersand:
    case State::hexDigits:
    case State::octDigits:
      // Tabs and line breaks are skipped here too; only a blank ends the
      // number after the "&".
      if (c != ' ' && isIgnored(c)) return true;
      break;
    default: break;
  }

  switch (state_) {
    case State::ampersand:
      if (c == 'H' || c == 'h') {
        state_ = State::hexDigits;
      } else if (c == 'O' || c == 'o') {
        state_ = State::octDigits;
      } else if (c >= '0' && c <= '7') {
        state_ = State::octDigits;
        addBits(static_cast<unsigned>(c - '0'), 3);
      } else {
        state_ = State::done;
        return false;
      }
      return true;

    case State::hexDigits: {
      int d = digitValue(c);
      if (d < 0) {
        state_ = State::done;
        return false;
      }
      addBits(static_cast<unsigned>(d), 4);
      return true;
    }

    case State::octDigits:
      if (c < '0' || c > '7') {
        state_ = State::done;
        return false;
      }
      addBits(static_cast<unsigned>(c - '0'), 3);
      return true;

    default: break;
  }

  if (isIgnored(c)) return true;
  const bool digit = c >= '0' && c <= '9';

  switch (state_) {
    case State::start:
      if (c == '&') {
        state_ = State::ampersand;
        whole_ = true;
      } else if (c == '+' || c == '-') {
        negative_ = c == '-';
        state_ = State::intDigits;
      } else if (digit) {
        state_ = State::intDigits;
        addMantissaDigit(c - '0', false);
      } else if (c == '.') {
        state_ = State::fracDigits;
      } else {
        state_ = State::done;
      }
      break;

    case State::intDigits:
      if (digit) {
        addMantissaDigit(c - '0', false);
      } else if (c == '.') {
        state_ = State::fracDigits;
      } else if (isExponentLetter(c)) {
        state_ = State::expStart;
      } else {
        state_ = State::done;
      }
      break;

    case State::fracDigits:
      if (digit) {
        addMantissaDigit(c - '0', true);
      } else if (isExponentLetter(c)) {
        state_ = State::expStart;
      } else {
        state_ = State::done;
      }
      break;

    case State::expStart:
      if (c == '+' || c == '-') {
        expNegative_ = c == '-';
        state_ = State::expSign;
      } else if (digit) {
        exponent_ = c - '0';
        state_ = State::expDigits;
      } else {
        state_ = State::done;
      }
      break;

    case State::expSign:
      if (digit) {
        exponent_ = c - '0';
        state_ = State::expDigits;
      } else {
        state_ = State::done;
      }
      break;

    case State::expDigits:
      if (digit) {
        exponent_ = exponent_ >= kSaturate / 10 ? kSaturate : exponent_ * 10 + (c - '0');
      } else {
        state_ = State::done;
      }
      break;

    default: state_ = State::done; break;
  }
  return state_ != State::done;
}

float strtofNearest(const std::string& text, bool& outOfRange) {
  errno = 0;
  const float v = std::strtof(text.c_str(), nullptr);
  // strtof also reports ERANGE for a correctly rounded subnormal result; only
  // a result beyond the range or rounded away to nothing is out of range.
  outOfRange = std::isinf(v) || (v == 0.0f && errno == ERANGE);
  return v;
}

NumberReading NumberScanner::decimalResult() const {
  if (digitCount_ == 0) return {};  // no digits, or only zeros
  // Position of the decimal point relative to the first significant digit:
  // the value lies in [10^(e-1), 10^e).
  std::int64_t e = saturatingAdd(decExp_, expNegative_ ? -exponent_ : exponent_);
  if (e > 40) return overflowReading(negative_);  // at least 10^39
  if (e < -46) return {};                         // below 10^-46: rounds to 0

  std::string text = "0.";
  text.append(digits_.data(), digitCount_);
  // A dropped non-zero digit: one more digit 1 at the end puts the value on the
  // same side of every rounding boundary as the exact value.
  if (droppedNonZero_) text.push_back('1');
  text.push_back('e');
  text += std::to_string(e);

  bool outOfRange = false;
#if defined(__cpp_lib_to_chars)
  float v = 0.0f;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  (void)ptr;
  if (ec != std::errc() && ec != std::errc::result_out_of_range) return {};  // cannot happen: the text is well formed
  outOfRange = ec == std::errc::result_out_of_range;
#else
  // C++ libraries without float std::from_chars (the browser build's).
  const float v = strtofNearest(text, outOfRange);
#endif
  if (outOfRange) {
    if (e > 0) return overflowReading(negative_);
    return {};  // too small: 0
  }
  return {negative_ ? -v : v, false};
}

NumberReading NumberScanner::wholeResult() const {
  if (bitCount_ == 0) return {};
  if (extraBits_ > 200) return overflowReading(false);
  // 64 significant bits and a sticky bit: converting them rounds correctly.
  std::uint64_t m = bits_;
  if (extraNonZero_) m |= 1U;
  float v = std::ldexp(static_cast<float>(m), static_cast<int>(extraBits_));
  if (std::isinf(v)) return overflowReading(false);
  return {v, false};
}

NumberReading NumberScanner::result() const { return whole_ ? wholeResult() : decimalResult(); }

NumberReading readNumberText(std::string_view text) {
  NumberScanner scanner;
  for (char ch : text) {
    if (!scanner.feed(static_cast<unsigned char>(ch))) break;
  }
  return scanner.result();
}

}  // namespace marevol
