/*
 * Pins the random generator to exact seeds and fractions. Each draw advances a 24-bit seed and
 * returns it divided by 2^24, while a reseed replaces only the upper 16 of those bits, so earlier
 * state still shows in the low byte.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "machine/random.hpp"

namespace marevol {
namespace {

TEST(RandomTest, FirstValueFromTheStartSeed) {
  RandomGenerator rng;
  ASSERT_EQ(rng.seed(), 327680u);
  float r = rng.nextRandom();
  EXPECT_EQ(rng.seed(), 11837123u);
  EXPECT_NEAR(r, 0.7055475f, 1e-7f);
}

TEST(RandomTest, ValuesAreTheSeedOverTwoToTheTwentyFourth) {
  RandomGenerator rng;
  rng.setSeed(0xFFFFFFu);
  for (int i = 0; i < 1000; ++i) {
    float r = rng.nextRandom();
    ASSERT_LT(rng.seed(), 1u << 24);
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    // A seed below 2^24 fits a float's significand, so scaling back by 2^24 must give it exactly,
    // with no tolerance.
    ASSERT_EQ(std::ldexp(static_cast<double>(r), 24), static_cast<double>(rng.seed()));
  }
}

TEST(RandomTest, SetSeedKeepsTwentyFourBits) {
  RandomGenerator rng;
  rng.setSeed(0x12ABCDEFu);
  EXPECT_EQ(rng.seed(), 0xABCDEFu);
}

TEST(RandomTest, ReseedReplacesBitsEightToTwentyThree) {
  struct Case {
    double value;
    std::uint32_t middle;  // the xor of the two upper 16-bit words of the double
  };
  const Case cases[] = {
      {0.0, 0x0000},       // all bits zero
      {1.0, 0x3FF0},       // 0x3FF00000 00000000
      {-0.0, 0x8000},      // only the sign bit
      {45296.25, 0x5EEE},  // 12:34:56.25 as seconds: 0x40E61E08 00000000
      {0.5, 0x3FE0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    RandomGenerator rng;
    rng.setSeed(0xABCDEFu);
    rng.reseedRandom(c.value);
    // For 45296.25 the words 0x40E6 and 0x1E08 xor to 0x5EEE, and with the kept low byte the seed
    // becomes 0x5EEEEF.
    EXPECT_EQ(rng.seed(), (c.middle << 8) | 0xEFu);
  }
}

TEST(RandomTest, ReseedFromAWidenedClockValue) {
  float clock = 45296.25f;  // exact in single precision
  RandomGenerator rng;
  rng.reseedRandom(static_cast<double>(clock));
  EXPECT_EQ(rng.seed(), (0x5EEEu << 8) | (RandomGenerator::kStartSeed & 0xFFu));
}

TEST(RandomTest, SameReseedValueCanGiveDifferentFractions) {
  RandomGenerator a, b;
  a.setSeed(0x000001u);
  b.setSeed(0x000002u);
  a.reseedRandom(1234.5);
  b.reseedRandom(1234.5);
  // Both middles are equal after the same reseed; only the kept low bytes, 01 and 02, set the
  // draws apart.
  EXPECT_NE(a.nextRandom(), b.nextRandom());
}

}  // namespace
}  // namespace marevol
