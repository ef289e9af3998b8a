#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "state/number_reader.hpp"

namespace marevol {
namespace {

constexpr float kMax = std::numeric_limits<float>::max();

struct NumberCase {
  std::string text;
  float value;
  bool overflow;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class NumberReaderSyntax : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberReaderSyntax, ReadsValue) {
  const NumberCase& c = GetParam();
  NumberReading r = readNumberText(c.text);
  EXPECT_EQ(r.overflow, c.overflow) << '"' << c.text << '"';
  EXPECT_EQ(r.value, c.value) << '"' << c.text << '"';
  EXPECT_FALSE(std::signbit(r.value) && r.value == 0.0f) << "negative zero for " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Decimal, NumberReaderSyntax,
    ::testing::Values(
        NumberCase{" 1 5", 15.0f, false}, NumberCase{"2.9", 2.9f, false}, NumberCase{"-5", -5.0f, false},
        NumberCase{"1e3", 1000.0f, false}, NumberCase{"1D3", 1000.0f, false}, NumberCase{"1d3", 1000.0f, false},
        NumberCase{"25X", 25.0f, false}, NumberCase{"X", 0.0f, false}, NumberCase{"", 0.0f, false},
        NumberCase{"+3", 3.0f, false}, NumberCase{"1.5E+2", 150.0f, false}, NumberCase{"1.5E-2", 0.015f, false},
        NumberCase{".5", 0.5f, false}, NumberCase{"5.", 5.0f, false}, NumberCase{"-1.0", -1.0f, false},
        NumberCase{"-1E0", -1.0f, false}, NumberCase{"3.4E38", 3.4E38f, false},
        // Blanks, tabs and line breaks are ignored everywhere, also after the sign.
        NumberCase{"\t1\r\n2 . 5", 12.5f, false}, NumberCase{"- 5", -5.0f, false}, NumberCase{"1 E 2", 100.0f, false},
        // The first character that cannot continue the number ends it.
        NumberCase{"1.2.3", 1.2f, false}, NumberCase{"12-3", 12.0f, false}, NumberCase{"+-3", 0.0f, false},
        NumberCase{"--3", 0.0f, false}, NumberCase{"1E", 1.0f, false}, NumberCase{"1E+", 1.0f, false},
        NumberCase{"1E2E3", 100.0f, false}, NumberCase{"1E2.5", 100.0f, false}, NumberCase{".", 0.0f, false},
        NumberCase{"E5", 0.0f, false}, NumberCase{"-", 0.0f, false}, NumberCase{"-0", 0.0f, false},
        NumberCase{"007", 7.0f, false}, NumberCase{"0.000", 0.0f, false}));

INSTANTIATE_TEST_SUITE_P(Range, NumberReaderSyntax,
                         ::testing::Values(NumberCase{"1E39", kMax, true}, NumberCase{"-1E39", -kMax, true},
                                           // The largest single value and the rounding boundary above it
                                           // (halfway to the next power of two: 3.40282356779...E38).
                                           NumberCase{"3.4028235E38", kMax, false},
                                           NumberCase{"3.4028235677E38", kMax, false},
                                           NumberCase{"3.4028235678E38", kMax, true}, NumberCase{"1E38", 1E38f, false},
                                           NumberCase{"1.4E-45", std::numeric_limits<float>::denorm_min(), false},
                                           NumberCase{"1.17549435E-38", std::numeric_limits<float>::min(), false},
                                           NumberCase{"1E-46", 0.0f, false}, NumberCase{"-1E-46", 0.0f, false},
                                           // Exponents of any length: no wrap-around of the exponent.
                                           NumberCase{"1E999999999999", kMax, true},
                                           NumberCase{"1E99999999999999999999999999999", kMax, true},
                                           NumberCase{"1E-99999999999999999999999999999", 0.0f, false},
                                           NumberCase{"0E99999999999999999999", 0.0f, false},
                                           NumberCase{"1E4294967296", kMax, true},    // 2^32: not exponent 0
                                           NumberCase{"1E-4294967295", 0.0f, false},  // not exponent 1
                                           NumberCase{"1E18446744073709551617", kMax, true},
                                           // Ties of the single-precision rounding go to the even neighbour.
                                           NumberCase{"16777217", 16777216.0f, false},
                                           NumberCase{"16777219", 16777220.0f, false},
                                           NumberCase{"16777217.0000000000000000000000001", 16777218.0f, false}));

INSTANTIATE_TEST_SUITE_P(
    Whole, NumberReaderSyntax,
    ::testing::Values(NumberCase{"&H10", 16.0f, false}, NumberCase{"&O17", 15.0f, false},
                      NumberCase{"&17", 15.0f, false}, NumberCase{"&hff", 255.0f, false},
                      NumberCase{"&o17", 15.0f, false}, NumberCase{"&HFFFF", 65535.0f, false},
                      NumberCase{"&H10000", 65536.0f, false}, NumberCase{" &H10", 16.0f, false},
                      NumberCase{"&HFFFFFFFFFFFFFFFF", 18446744073709551615.0f, false},
                      // A blank ends the number after the "&"; tabs and line breaks are
                      // skipped there as everywhere.
                      NumberCase{"&H 10", 0.0f, false}, NumberCase{"&H1 0", 1.0f, false},
                      NumberCase{"& 17", 0.0f, false}, NumberCase{"&\t17", 15.0f, false},
                      NumberCase{"&H1\t0", 16.0f, false}, NumberCase{"&H1\n0", 16.0f, false},
                      NumberCase{"&O1\t7", 15.0f, false}, NumberCase{"&\r\nH1\tF", 31.0f, false},
                      NumberCase{"&H1\t 0", 1.0f, false}, NumberCase{"&H", 0.0f, false}, NumberCase{"&", 0.0f, false},
                      NumberCase{"&8", 0.0f, false}, NumberCase{"&O8", 0.0f, false}, NumberCase{"&178", 15.0f, false},
                      NumberCase{"&017", 15.0f, false}, NumberCase{"&H1G", 1.0f, false}, NumberCase{"&X1", 0.0f, false},
                      NumberCase{"-&H10", 0.0f, false}, NumberCase{"&H0000000000000000000000000001", 1.0f, false},
                      // 24 ones and 104 zero bits: the largest single value.
                      NumberCase{"&HFFFFFF00000000000000000000000000", kMax, false},
                      // Halfway above it rounds to even, 2^128: overflow.
                      NumberCase{"&HFFFFFF80000000000000000000000000", kMax, true},
                      NumberCase{"&H100000000000000000000000000000000", kMax, true},
                      // 2^24 + 1 is a tie and rounds to even; a one bit far beyond the 64th
                      // significant bit breaks the tie upwards.
                      NumberCase{"&H1000001", 16777216.0f, false},
                      NumberCase{"&H1000001000000000000000000", std::ldexp(16777216.0f, 72), false},
                      NumberCase{"&H1000001000000000000000001", std::ldexp(16777218.0f, 72), false}));

TEST(NumberReaderLongText, ThousandsOfMantissaDigits) {
  // A tie broken by a digit thousands of places after the point.
  std::string above = "16777217." + std::string(3000, '0') + "1";
  EXPECT_EQ(readNumberText(above).value, 16777218.0f);
  std::string tie = "16777217." + std::string(3000, '0');
  EXPECT_EQ(readNumberText(tie).value, 16777216.0f);

  // Leading zeros after the point move the point; the exponent moves it back.
  std::string small = "0." + std::string(3000, '0') + "25E3001";
  EXPECT_EQ(readNumberText(small).value, 2.5f);

  // Thousands of integer digits: far beyond the range, unless the exponent
  // brings them back.
  std::string big = "1" + std::string(3000, '0');
  EXPECT_TRUE(readNumberText(big).overflow);
  EXPECT_EQ(readNumberText(big + "E-3000").value, 1.0f);
  EXPECT_EQ(readNumberText(big + "E-2999").value, 10.0f);

  // Many significant digits: correctly rounded from the exact value.
  std::string third = "0." + std::string(5000, '3');
  EXPECT_EQ(readNumberText(third).value, 1.0f / 3.0f);

  // Long hexadecimal texts.
  EXPECT_TRUE(readNumberText("&H1" + std::string(40, '0')).overflow);
  EXPECT_EQ(readNumberText("&H" + std::string(5000, '0') + "2A").value, 42.0f);
}

TEST(NumberReaderScanner, FeedReportsTheEndOfTheNumber) {
  NumberScanner s;
  EXPECT_TRUE(s.feed('2'));
  EXPECT_TRUE(s.feed(' '));
  EXPECT_TRUE(s.feed('5'));
  EXPECT_FALSE(s.feed('X'));
  EXPECT_FALSE(s.feed('7'));  // ignored after the end
  EXPECT_EQ(s.result().value, 25.0f);

  s.reset();
  EXPECT_EQ(s.result().value, 0.0f);
  for (char c : std::string("&H1F")) EXPECT_TRUE(s.feed(static_cast<unsigned char>(c)));
  EXPECT_FALSE(s.feed(' '));  // a blank ends an &-number
  EXPECT_EQ(s.result().value, 31.0f);
}

TEST(NumberReaderScanner, AgreesWithReadNumberTextCharacterByCharacter) {
  const std::vector<std::string> texts = {"1.5E+2", " -  7 . 25 ", "&O777", "9E", "x12", "1E39"};
  for (const std::string& t : texts) {
    NumberScanner s;
    for (char c : t) s.feed(static_cast<unsigned char>(c));
    NumberReading a = s.result(), b = readNumberText(t);
    EXPECT_EQ(a.value, b.value) << t;
    EXPECT_EQ(a.overflow, b.overflow) << t;
  }
}

// Decimal texts near the rounding boundaries of single precision: ties between
// two neighbours, the top of the range, the subnormals and the bottom.
const std::vector<std::string> kBoundaryTexts = {"0.16777217e8",
                                                 "0.16777219e8",
                                                 "0.167772170000000000000000001e8",
                                                 "0.33554435e8",
                                                 "0.34028235677973366e39",
                                                 "0.34028235677973365e39",
                                                 "0.340282356779733661637539395458142568448e39",
                                                 "0.7006492321624085e-44",
                                                 "0.70064923216240854e-45",
                                                 "0.70064923216240862e-45",
                                                 "0.1401298464e-44",
                                                 "0.11754942e-37",
                                                 "0.117549428e-37",
                                                 "0.1e-45",
                                                 "0.1e-46",
                                                 "0.99999999e40",
                                                 "0.1e40",
                                                 "0.5e0",
                                                 "0.1e1"};

std::uint32_t floatBits(float v) {
  std::uint32_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Where the C++ library has float std::from_chars, the strtof conversion that
// the browser build uses instead must give the same value and the same range
// verdict for every text: the boundaries above and random texts around them.
TEST(NumberReaderStrtof, AgreesWithFromChars) {
#if defined(__cpp_lib_to_chars)
  std::vector<std::string> texts = kBoundaryTexts;
  std::mt19937 rng(20261221);
  for (int i = 0; i < 20000; ++i) {
    std::string t = "0.";
    const int digits = 1 + static_cast<int>(rng() % 40);
    for (int d = 0; d < digits; ++d) t.push_back(static_cast<char>('0' + (d == 0 ? 1 + rng() % 9 : rng() % 10)));
    t += "e" + std::to_string(static_cast<int>(rng() % 88) - 46);
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    float expected = 0.0f;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), expected);
    bool outOfRange = false;
    const float v = strtofNearest(t, outOfRange);
    ASSERT_EQ(outOfRange, r.ec == std::errc::result_out_of_range) << t;
    if (!outOfRange) {
      EXPECT_EQ(floatBits(v), floatBits(expected)) << t;
    }
  }
#else
  GTEST_SKIP() << "this C++ library has no float std::from_chars; the exact-value tests cover strtof";
#endif
}

// The boundary texts read through the whole number reader: correctly rounded
// (these hold on every build, whichever conversion it uses).
TEST(NumberReaderStrtof, BoundaryTextsRoundToNearestEven) {
  struct Case {
    const char* text;
    float value;
    bool overflow;
  };
  const float minSub = std::numeric_limits<float>::denorm_min();
  const Case cases[] = {
      {"16777217", 16777216.0f, false},                          // a tie: to the even neighbour below
      {"16777219", 16777220.0f, false},                          // a tie: to the even neighbour above
      {"16777217.000000000000000000001", 16777218.0f, false},    // just above the tie
      {"340282356779733661637539395458142568447", kMax, false},  // just below the top's tie
      {"340282356779733661637539395458142568448", kMax, true},   // the tie itself rounds beyond
      {"7.00649232162408535e-46", 0.0f, false},                  // half the smallest subnormal: to zero
      {"7.0064923216240862e-46", minSub, false},                 // just above: the smallest subnormal
      {"1.17549428e-38", 1.17549428e-38f, false},
  };
  for (const Case& c : cases) {
    const NumberReading r = readNumberText(c.text);
    EXPECT_EQ(r.overflow, c.overflow) << c.text;
    EXPECT_EQ(floatBits(r.value), floatBits(c.value)) << c.text;
  }
}

}  // namespace
}  // namespace marevol
