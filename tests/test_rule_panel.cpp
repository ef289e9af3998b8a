// The instrument panel as a frame draws it: bar heights with their rounding,
// the motor state, the lives and the bar labels.
#include <gtest/gtest.h>

#include "display/playfield.hpp"
#include "race_frames.hpp"

namespace marevol {
namespace {

using testing::barRedRows;
using testing::cellText;
using testing::kFuelBarX;
using testing::kSpeedBarX;
using testing::kWindBarX;
using testing::RaceFrames;

TEST(RulePanel, WhatAFrameShows) {
  struct Case {
    const char* what;
    float windStrength, speed, fuel, motorOn, lives;
    int windRows, speedRows, fuelRows;
    const char* motor;
    const char* lives_;
  };
  const Case cases[] = {
      {"start", 6, 0, 500, 0, 5, 30, 0, 50, "off", " 5 "},
      // 9.9999952 * 5 = 49.999976 is rounded to 50, not cut to 49; fuel 485
      // gives 48.5, which goes to the even 48.
      {"settled at strength 10", 10, 9.9999952f, 485, 1, 0, 50, 50, 48, "on ", " 0 "},
      {"highest target speed", 1, 12, 495, 1, 3, 5, 60, 50, "on ", " 3 "},
      {"motor-only speed", 9, 1.8000001907f, 1, 1, 1, 45, 9, 0, "on ", " 1 "},
  };
  for (const Case& c : cases) {
    RaceFrames race;
    RaceState& st = race.st();
    st.windStrength = c.windStrength, st.speed = c.speed, st.fuel = c.fuel, st.motorOn = c.motorOn;
    st.lives = c.lives;
    race.frame();
    const Screen& s = race.screen();
    EXPECT_EQ(barRedRows(s, kWindBarX), c.windRows) << c.what;
    EXPECT_EQ(barRedRows(s, kSpeedBarX), c.speedRows) << c.what;
    EXPECT_EQ(barRedRows(s, kFuelBarX), c.fuelRows) << c.what;
    // Each bar is 21 pixels wide, x 10..30, 40..60 and 70..90, with yellow
    // above the red up to row 100.
    for (int x : {10, 30, 40, 60, 70, 90}) {
      EXPECT_EQ(s.pixelColour(x, 100), 14) << c.what << " x " << x;
      EXPECT_EQ(s.pixelColour(x, 161), 11) << c.what << " x " << x;
    }
    for (int x : {9, 31, 39, 61, 69, 91}) EXPECT_EQ(s.pixelColour(x, 130), 11) << c.what << " x " << x;
    EXPECT_EQ(cellText(s, 11, 1, 7, 4), std::string(" HM:") + c.motor) << c.what;
    EXPECT_EQ(cellText(s, 12, 1, 10, 4), std::string(" Leben:") + c.lives_) << c.what;
    EXPECT_EQ(cellText(s, 22, 3, 9, 4), "W   S   B") << c.what;
  }
}

// The wind's name at row 9 in red, as its bytes stand on the screen: every
// name is 14 cells (a shorter one wipes a longer), and strength 9 has the code
// page's u-umlaut (0x81).
TEST(RulePanel, WindNames) {
  const char* const names[] = {"fast windstill",    "fast windstill", "leichte Brise ", "leichte Brise ",
                               "schwacher Wind",    "guter Wind    ", "starker Wind  ", "starker Wind  ",
                               "st\x81rmischer W.", "Sturm         "};
  RaceFrames race;
  for (int strength = 10; strength >= 1; --strength) {
    race.st().windStrength = static_cast<float>(strength);
    printWindName(race.screen(), race.st());
    EXPECT_EQ(cellText(race.screen(), 9, 1, 14, 4), names[strength - 1]) << "strength " << strength;
  }
}

}  // namespace
}  // namespace marevol
