/*
 * Checks rounding, conversion to 16-bit coordinates, clamping and number text at the values where
 * the results change. The tests share no state, so their order does not matter. toCoord is
 * expected to behave as rounding followed by wrapping, and coord16 and coords16 are held to its
 * answers wherever they give one. The text tests work in a similar way: the form that fills a
 * caller's buffer must give the full text or nothing.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "machine/numbers.hpp"

namespace marevol {
namespace {

TEST(NumbersTest, FloorAndTruncDifferBelowZero) {
  EXPECT_EQ(floorWhole(2.7L), 2.0L);
  EXPECT_EQ(floorWhole(-2.3L), -3.0L);
  EXPECT_EQ(floorWhole(-3.0L), -3.0L);
  EXPECT_EQ(truncWhole(2.7L), 2.0L);
  EXPECT_EQ(truncWhole(-2.7L), -2.0L);
}

TEST(NumbersTest, RoundHalfEven) {
  struct Case {
    long double in, out;
  };
  // A tie goes to the even neighbour: 2.5 gives 2 and -1071.5 gives -1072. The -0.5 case accepts a
  // zero of either sign, because -0.0 compares equal to 0.0.
  const Case cases[] = {
      {0.5L, 0.0L},         {1.5L, 2.0L},         {2.5L, 2.0L},         {-0.5L, 0.0L},        {-1.5L, -2.0L},
      {-2.5L, -2.0L},       {0.49L, 0.0L},        {0.51L, 1.0L},        {-0.51L, -1.0L},      {3.0L, 3.0L},
      {-1070.4L, -1070.0L}, {-1070.5L, -1070.0L}, {-1071.5L, -1072.0L}, {32767.5L, 32768.0L}, {1e18L + 0.5L, 1e18L},
  };
  for (const auto& c : cases) EXPECT_EQ(roundHalfEven(c.in), c.out) << static_cast<double>(c.in);
}

TEST(NumbersTest, StoreRoundsOnceToSinglePrecision) {
  // Above 2^24 = 16777216 a float holds only even numbers here, so 16777217 is halfway between
  // 16777216 and 16777218, and 16777219 halfway between 16777218 and 16777220.
  EXPECT_EQ(store(0.1L), 0.1f);
  EXPECT_EQ(store(16777217.0L), 16777216.0f);  // ties to even
  EXPECT_EQ(store(16777219.0L), 16777220.0f);
}

TEST(NumbersTest, Wrap16KeepsTheValueModulo65536) {
  struct Case {
    long double in;
    int out;
  };
  // Results lie in -32768..32767, reached by adding or subtracting 65536: 65535 - 65536 = -1, and
  // -32769 + 65536 = 32767.
  const Case cases[] = {
      {0, 0},   {32767, 32767},   {32768, -32768}, {65535, -1}, {65536, 0},
      {-1, -1}, {-32768, -32768}, {-32769, 32767}, {-65536, 0}, {40000, 40000 - 65536},
  };
  for (const auto& c : cases) EXPECT_EQ(wrap16(c.in), c.out) << static_cast<double>(c.in);
  // Infinities and NaN have no remainder modulo 65536; callers get 0 for them.
  EXPECT_EQ(wrap16(std::numeric_limits<long double>::infinity()), 0);
  EXPECT_EQ(wrap16(-std::numeric_limits<long double>::infinity()), 0);
  EXPECT_EQ(wrap16(std::numeric_limits<long double>::quiet_NaN()), 0);
}

TEST(NumbersTest, Wrap16OfValuesFarBeyondAnyIntegerType) {
  // 2^70 is a multiple of 65536; 2^62 + 7 is exact in long double and leaves 7.
  EXPECT_EQ(wrap16(std::ldexp(1.0L, 70)), 0);
  EXPECT_EQ(wrap16(std::ldexp(1.0L, 62) + 7.0L), 7);
  // The remainder keeps the sign of the input: -7 already fits in 16 bits and must not turn into
  // 65529.
  EXPECT_EQ(wrap16(-(std::ldexp(1.0L, 62) + 7.0L)), -7);
}

TEST(NumbersTest, ToCoordRoundsThenWraps) {
  EXPECT_EQ(toCoord(0.5L), 0);
  EXPECT_EQ(toCoord(1.5L), 2);
  EXPECT_EQ(toCoord(-2.5L), -2);
  EXPECT_EQ(toCoord(199.6L), 200);
  EXPECT_EQ(toCoord(32767.5L), -32768);  // 32768 after rounding, then 16 bits
  // The tie goes to the even -32768, which still fits. Rounding to -32769 instead would wrap to
  // 32767.
  EXPECT_EQ(toCoord(-32768.5L), -32768);
  EXPECT_EQ(toCoord(65536.4L), 0);
}

TEST(NumbersTest, Coord16RoundsValuesWithin16BitsLikeToCoord) {
  const float inf = std::numeric_limits<float>::infinity();
  // An empty expected value means that coord16 declines the input.
  struct Case {
    float v;
    std::optional<std::int16_t> expected;
  } cases[] = {
      {0.0f, 0},
      {-0.0f, 0},
      {1.0f, 1},
      {-1.0f, -1},
      {639.0f, 639},
      {0.5f, 0},
      {1.5f, 2},
      {-2.5f, -2},
      {-0.25f, 0},
      {110.25f, 110},
      {199.75f, 200},
      {32766.5f, 32766},
      {32767.0f, 32767},
      {-32767.5f, -32768},
      {-32768.0f, -32768},
      {std::nextafter(0.5f, 1.0f), 1},
      {std::nextafter(2.5f, 2.0f), 2},
      // Beyond 16 bits the extended-precision path clamps or wraps instead.
      {std::nextafter(32767.0f, 32768.0f), {}},
      {std::nextafter(-32768.0f, -32769.0f), {}},
      {32768.0f, {}},
      {-32769.0f, {}},
      {1e10f, {}},
      {inf, {}},
      {-inf, {}},
      {std::numeric_limits<float>::quiet_NaN(), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(coord16(c.v), c.expected) << c.v;
    if (c.expected) {
      EXPECT_EQ(*c.expected, toCoord(c.v)) << c.v;
    }
    // Several at once: taken only when every value is; then each as alone.
    std::array<std::int16_t, 3> out{};
    // The two neighbours are valid in every pass, so c.v alone decides whether the group is taken.
    // What out holds after a refusal is left unchecked.
    EXPECT_EQ(coords16(std::array<float, 3>{1.5f, c.v, -7.0f}, out), c.expected.has_value()) << c.v;
    if (c.expected) {
      EXPECT_EQ(out, (std::array<std::int16_t, 3>{2, *c.expected, -7})) << c.v;
    }
  }
  // Every quarter step across the range rounds as the extended-precision path does.
  for (float v = -32768.0f; v <= 32767.0f; v += 0.25f) ASSERT_EQ(coord16(v), toCoord(v)) << v;
}

TEST(NumbersTest, ClampWhole) {
  EXPECT_EQ(clampWhole(5, 0, 10), 5);
  EXPECT_EQ(clampWhole(-5, 0, 10), 0);
  EXPECT_EQ(clampWhole(50, 0, 10), 10);
  EXPECT_EQ(clampWhole(1e300L, 0, 10), 10);
  EXPECT_EQ(clampWhole(-1e300L, -3, 10), -3);
  // NaN has no order against the bounds, and the lower bound is the answer for it.
  EXPECT_EQ(clampWhole(std::numeric_limits<long double>::quiet_NaN(), 2, 10), 2);
  EXPECT_EQ(clampWhole(std::numeric_limits<long double>::infinity(), 2, 10), 10);
  EXPECT_EQ(clampWhole(std::numeric_limits<long double>::max(), INT64_MIN, INT64_MAX), INT64_MAX);
}

TEST(NumbersTest, WholeText) {
  EXPECT_EQ(wholeText(360), "360");
  EXPECT_EQ(wholeText(45), "45");
  EXPECT_EQ(wholeText(-45), "-45");
  EXPECT_EQ(wholeText(0), "0");
  EXPECT_EQ(wholeText(-0.0L), "0");
  EXPECT_EQ(wholeText(-3), "-3");
  EXPECT_EQ(wholeText(16777216), "16777216");
}

TEST(NumbersTest, PrintedNumberText) {
  EXPECT_EQ(printedNumberText(5), " 5 ");
  EXPECT_EQ(printedNumberText(-1), "-1 ");
  EXPECT_EQ(printedNumberText(0), " 0 ");
  EXPECT_EQ(printedNumberText(-0.0L), " 0 ");
  EXPECT_EQ(printedNumberText(1000), " 1000 ");
}

// The form without an allocation takes whole numbers below the limit of exact
// integer conversion and gives the same text; any other number is left to the
// form above, which writes it with the library's formatting.
TEST(NumbersTest, PrintedSmallNumberTextAtItsLimits) {
  // One below the limit is the largest whole number the short form takes, and it is exact in long
  // double.
  const long double below = kSmallWholeLimit - 1;
  struct Case {
    long double v;
    std::optional<std::string> text;
  } cases[] = {
      {5, " 5 "},
      {-1, "-1 "},
      {-0.0L, " 0 "},
      {below, " 8999999999999999 "},
      {-below, "-8999999999999999 "},
      {kSmallWholeLimit, {}},
      {-kSmallWholeLimit, {}},
      {2.5L, {}},
      {-0.5L, {}},
      {std::numeric_limits<long double>::infinity(), {}},
      {std::numeric_limits<long double>::quiet_NaN(), {}},
  };
  for (const Case& c : cases) {
    SmallNumberChars chars;
    const auto text = printedSmallNumberText(c.v, chars);
    EXPECT_EQ(text.has_value(), c.text.has_value()) << static_cast<double>(c.v);
    // The line above already reports a mismatch in presence; this guard keeps an empty optional
    // from being dereferenced.
    if (text && c.text) {
      EXPECT_EQ(*text, *c.text) << static_cast<double>(c.v);
    }
  }
  EXPECT_EQ(printedNumberText(kSmallWholeLimit), " 9000000000000000 ");
  EXPECT_EQ(printedNumberText(-kSmallWholeLimit), "-9000000000000000 ");
}

}  // namespace
}  // namespace marevol
