// The wind: dice, turns with their snap at the ends, strength changes.
#include <gtest/gtest.h>

#include "display/playfield.hpp"
#include "display/wind_arrow.hpp"
#include "race_fixture.hpp"
#include "sim/wind.hpp"

namespace marevol {
namespace {

// Two steps past an end still land on the opposite end: 0 - 2 + 0 = -2 gives 7, where a modulo
// would give 6, and 7 - 2 + 4 = 9 gives 0, not 1. A shift of 2 leaves the direction alone.
TEST(WindSnap, SnapsToTheOtherEndNotModulo) {
  struct Case {
    float dir, shift, result;
  };
  const Case cases[] = {
      {0, 0, 7}, {1, 0, 7}, {0, 1, 7}, {7, 4, 0}, {6, 4, 0}, {7, 3, 0},
      {0, 2, 0}, {3, 0, 1}, {5, 4, 7}, {2, 4, 4}, {4, 1, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(snapDirection(c.dir - 2 + c.shift), c.result) << c.dir << " shifted by " << c.shift;
  }
}

class WindTest : public testing::RaceFixture {
 protected:
  // The playfield has to be on the screen first, since the tests count arrow pixels and compare
  // the printed name there.
  WindTest() { drawPlayfield(game_); }
  // Counts colour 4 inside the arrow's box, both edges included.
  int arrowPixels() {
    int n = 0;
    for (int y = 20; y <= 47; ++y)
      for (int x = 20; x <= 85; ++x) n += svc_.screen().pixelColour(x, y) == 4;
    return n;
  }
  // Copies the eight pixel rows from 64 to 71 over the full width, enough to notice any print on
  // that text line.
  std::vector<std::uint8_t> nameRow() {
    const std::uint8_t* p = svc_.screen().pixels() + 64 * 640;
    return std::vector<std::uint8_t>(p, p + 8 * 640);
  }
};

// Holds only while nothing before the roll, the fixture's set-up included, draws from the
// generator.
TEST_F(WindTest, DiceFromTheGeneratorsNextFraction) {
  // The first fraction of the start seed is 0.7055475: 246.9 gives 246.
  rollWindDice(game_);
  EXPECT_EQ(game_.st.dice, 246);
}

TEST_F(WindTest, TurnsKeepTheArrowInStepWithTheDirection) {
  // Colour 4 pixels of a complete arrow, indexed by direction. A higher count after a turn would
  // mean remains of the old arrow, a lower one a damaged new arrow.
  const int fullArrow[8] = {70 + 266, 89 + 242, 90 + 217, 89 + 245, 70 + 266, 100 + 306, 93 + 256, 89 + 227};
  bool seen[5] = {};
  for (int n = 0; n < 200; ++n) {
    const float before = game_.st.windDir;
    turnWind(game_);
    const float shift = game_.st.windShift;
    // These two checks stop the test before a shift outside 0 to 4 could index past the end of
    // seen.
    ASSERT_GE(shift, 0);
    ASSERT_LE(shift, 4);
    seen[static_cast<int>(shift)] = true;
    EXPECT_EQ(game_.st.windDir, snapDirection(before - 2 + shift));
    EXPECT_EQ(arrowPixels(), fullArrow[static_cast<int>(game_.st.windDir)]) << "after turn " << n;
    backend_.playTone(0, 0.05);  // the clock moves on, as between frames
  }
  // 200 turns must bring up all five shifts, so the checks above have covered every size of turn.
  for (bool s : seen) EXPECT_TRUE(s);
}

// Dice 80 lowers the strength by one and 90 raises it, within 1 to 10. At either end the value
// stays but the name is still printed; dice 0, 75 and 349 change and print nothing.
TEST_F(WindTest, StrengthChangesClampAndPrintTheName) {
  struct Case {
    float strength, dice, after;
    bool printed;
  };
  const Case cases[] = {{6, 80, 5, true},  {6, 90, 7, true}, {1, 80, 1, true},  {10, 90, 10, true},
                        {6, 75, 6, false}, {6, 0, 6, false}, {6, 349, 6, false}};
  for (const Case& c : cases) {
    game_.st.windStrength = c.strength;
    printWindName(svc_.screen(), game_.st);
    svc_.screen().fillBox(0, 64, 111, 71, 11);  // so that a print shows
    // Taken after the fill and before the change, so any difference comes from changeWindStrength
    // alone.
    const auto blank = nameRow();
    game_.st.dice = c.dice;
    changeWindStrength(game_);
    EXPECT_EQ(game_.st.windStrength, c.after) << c.strength << " dice " << c.dice;
    EXPECT_EQ(nameRow() != blank, c.printed) << c.strength << " dice " << c.dice;
  }
}

}  // namespace
}  // namespace marevol
