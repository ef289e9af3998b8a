// The number model of the game: state is single-precision, expressions are
// evaluated in long double (64-bit significand on x86-64) and rounded once when
// stored. Whole numbers come from three named conversions.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marevol {

// The three conversions are built on rint, which rounds in the current mode
// (the program never leaves the default: to nearest, ties to even). floor and
// trunc on long double switch the x87 rounding mode on every call, which
// stalls the pipeline; the frame takes thousands of these conversions.

// Nearest whole number, ties to the even neighbour (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
inline long double roundHalfEven(long double v) { return std::rint(v); }

// Largest whole number not above v.
inline long double floorWhole(long double v) {
  const long double r = std::rint(v);
  return r > v ? r - 1.0L : r;
}

// Whole number toward zero (keeps the sign of a zero: -0.5 gives -0).
inline long double truncWhole(long double v) { return v < 0 ? -floorWhole(-v) : floorWhole(v); }

// A whole number of magnitude below 2^53 as a 64-bit integer, through double
// (an SSE conversion, exact in that range).
inline std::int64_t smallWholeToInt(long double whole) { return static_cast<std::int64_t>(static_cast<double>(whole)); }
inline constexpr long double kSmallWholeLimit = 9.0e15L;

// Stores an extended-precision value into a single-precision field: the one rounding.
inline float store(long double v) { return static_cast<float>(v); }

// A whole number reduced to 16-bit two's complement (value modulo 65536), as the
// screen service stores coordinates. Works for any finite value, however large.
inline std::int16_t wrap16(long double whole) {
  if (!std::isfinite(whole)) return 0;
  if (whole > -kSmallWholeLimit && whole < kSmallWholeLimit) {
    // The usual case: an exact 64-bit integer, reduced by unsigned conversion.
    const auto u = static_cast<std::uint64_t>(smallWholeToInt(whole));
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(u));
  }
  long double m = std::fmod(whole, 65536.0L);  // exact
  if (m < 0) m += 65536.0L;
  auto u = static_cast<std::uint32_t>(m);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(u));
}

// A coordinate given as a number: rounded half to even, then kept in 16 bits.
inline std::int16_t toCoord(long double v) { return wrap16(roundHalfEven(v)); }

// A single-precision value within 16 bits (-32768..32767); false for NaN.
inline bool within16(float v) { return v >= -32768.0f && v <= 32767.0f; }

// toCoord of a value within16, found in single precision: adding and taking
// away 1.5 * 2^23 rounds a float of magnitude below 2^22 to a whole number,
// ties to even, exactly as rint does.
inline std::int16_t roundedWithin16(float v) {
  constexpr float kRounder = 12582912.0f;                                                  // 1.5 * 2^23
  return static_cast<std::int16_t>(static_cast<std::int32_t>((v + kRounder) - kRounder));  // exact: in range
}

// toCoord of a single-precision value within 16 bits; nothing for any other
// value (which then takes the extended-precision path, with its clamping or
// wrapping). Course and panel numbers are nearly always such values.
inline std::optional<std::int16_t> coord16(float v) {
  if (!within16(v)) return std::nullopt;
  return roundedWithin16(v);
}

// coord16 of several values at once, with one test for all of them: true and
// every coordinate in `out` when all values lie within 16 bits; false (and
// `out` untouched) otherwise. A box's four corners and its colour then cost a
// few instructions each instead of a test and branch apiece.
template <std::size_t N>
bool coords16(const std::array<float, N>& v, std::array<std::int16_t, N>& out) {
  // Bitwise, not logical, so that the values are tested without a branch each.
  int inRange = 1;
  for (std::size_t i = 0; i < N; ++i) inRange &= static_cast<int>(within16(v[i]));
  if (inRange == 0) return false;
  for (std::size_t i = 0; i < N; ++i) out[i] = roundedWithin16(v[i]);
  return true;
}

// Whole number clamped into [lo, hi] as an integer (NaN gives lo); used where a
// value becomes an index or a count and must never overflow an integer type.
inline std::int64_t clampWhole(long double whole, std::int64_t lo, std::int64_t hi) {
  if (!(whole >= static_cast<long double>(lo))) return lo;
  if (whole >= static_cast<long double>(hi)) return hi;
  if (whole > -kSmallWholeLimit && whole < kSmallWholeLimit) return smallWholeToInt(whole);
  return static_cast<std::int64_t>(whole);
}

// A whole number of magnitude below kSmallWholeLimit, which smallWholeToInt takes exactly.
inline bool isSmallWhole(long double v) {
  return v > -kSmallWholeLimit && v < kSmallWholeLimit && v == roundHalfEven(v);
}

// Decimal text of a whole number: digits, with "-" only when negative ("360", "-45").
std::string wholeText(long double whole);
// The same text appended to `out` (which keeps its storage).
void appendWholeText(std::string& out, long double whole);

// The text printNumber writes for a whole number: a sign position (blank or "-"),
// the digits, and one trailing blank (" 5 ", "-1 ").
std::string printedNumberText(long double whole);
// Room for that text of any number isSmallWhole takes.
using SmallNumberChars = std::array<char, 24>;
// The same text written into `out`, without an allocation, for a number
// isSmallWhole takes; nothing for any other number.
std::optional<std::string_view> printedSmallNumberText(long double whole, SmallNumberChars& out);

}  // namespace marevol
