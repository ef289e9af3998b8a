// The order of the steps within one race frame, seen from outside: what the
// panel shows, where the boat is drawn and what the next frame starts from.
#include <gtest/gtest.h>

#include "race_frames.hpp"

namespace marevol {
namespace {

using testing::barRedRows;
using testing::cellText;
using testing::clockGivingDice;
using testing::kFuelBarX;
using testing::kSpeedBarX;
using testing::kWindBarX;
using testing::RaceFrames;

std::string motorText(const Screen& screen) { return cellText(screen, 11, 5, 3, 4); }

// The fuel check at the start of a frame stops the motor before the panel is
// drawn, so the panel never shows the motor running on an empty tank.
TEST(RuleFrameOrder, FuelCheckStopsTheMotorBeforeThePanel) {
  struct Case {
    const char* what;
    float fuel, motorOn;
    const char* keys;  // keys of frame 1
    const char* panel;
    float motorAfter, fuelAfter, speedAfter;
  };
  const Case cases[] = {
      {"running on an empty tank", 0, 1, "", "off", 0, 0, 0},
      {"the last unit of fuel", 1, 1, "", "on ", 1, 0, 0.2f},
      {"switched on with an empty tank", 0, 0, "Space", "off", 1, 0, 0.2f},
      {"switched on with fuel", 7, 0, "Space", "off", 1, 7, 0.2f},
  };
  for (const Case& c : cases) {
    RaceFrames race({.script = std::string("frame 1 ") + c.keys + "\n"});
    ASSERT_EQ(race.started(), Transfer::Run);
    race.st().fuel = c.fuel;
    race.st().motorOn = c.motorOn;
    ASSERT_EQ(race.frame(), FrameEnd::Next) << c.what;
    EXPECT_EQ(motorText(race.screen()), c.panel) << c.what;
    EXPECT_EQ(race.st().motorOn, c.motorAfter) << c.what;
    EXPECT_EQ(race.st().fuel, c.fuelAfter) << c.what;
    // The motor's push reaches the sailing step of the frame it runs in.
    EXPECT_EQ(race.st().speed, c.speedAfter) << c.what;
    if (c.fuelAfter != 0) continue;
    // Next frame: the empty tank stops the motor before anything is shown.
    ASSERT_EQ(race.frame(), FrameEnd::Next) << c.what;
    EXPECT_EQ(motorText(race.screen()), "off") << c.what;
    EXPECT_EQ(race.st().motorOn, 0) << c.what;
    EXPECT_EQ(race.st().fuel, 0) << c.what;
    EXPECT_EQ(barRedRows(race.screen(), kFuelBarX), 0) << c.what;
  }
}

// A strength change comes after the panel bars: the printed name shows the new
// strength at once, the W bar one frame later.
TEST(RuleFrameOrder, WindBarLagsTheNameByOneFrame) {
  struct Case {
    int dice;
    float strength;
    const char* name;
    int barFrame1, barFrame2;
    float strengthAfter;
  };
  const Case cases[] = {
      {90, 6, "starker Wind  ", 30, 35, 7},
      {80, 6, "schwacher Wind", 30, 25, 5},
      {90, 10, "Sturm         ", 50, 50, 10},
      {80, 1, "fast windstill", 5, 5, 1},
  };
  for (const Case& c : cases) {
    // Nothing draws from the generator before the first frame.
    const std::string clock = clockGivingDice(RandomGenerator::kStartSeed, c.dice);
    ASSERT_FALSE(clock.empty());
    RaceFrames race({.script = "clock 1 " + clock + "\n"});
    ASSERT_EQ(race.started(), Transfer::Run);
    race.st().windStrength = c.strength;
    ASSERT_EQ(race.frame(), FrameEnd::Next);
    ASSERT_EQ(race.st().dice, c.dice);
    EXPECT_EQ(race.st().windStrength, c.strengthAfter) << c.dice;
    EXPECT_EQ(cellText(race.screen(), 9, 1, 14, 4), c.name) << c.dice;
    EXPECT_EQ(barRedRows(race.screen(), kWindBarX), c.barFrame1) << c.dice;
    ASSERT_EQ(race.frame(), FrameEnd::Next);
    EXPECT_EQ(barRedRows(race.screen(), kWindBarX), c.barFrame2) << c.dice;
    EXPECT_EQ(cellText(race.screen(), 9, 1, 14, 4), c.name) << c.dice;
  }
}

// The bars show the state the frame started with: the speed of the previous
// frame's sailing step and the fuel before this frame's burn.
TEST(RuleFrameOrder, BarsShowTheStateBeforeThisFramesChanges) {
  RaceFrames race;
  ASSERT_EQ(race.started(), Transfer::Run);
  race.st().speed = 2.2f;  // h 11; the motor's target 2 lowers it to 2.0 (h 10)
  race.st().fuel = 495;    // h 49.5 shows 50 rows; 494 would show 49
  race.st().motorOn = 1;
  ASSERT_EQ(race.frame(), FrameEnd::Next);
  EXPECT_EQ(race.st().fuel, 494);
  EXPECT_FLOAT_EQ(race.st().speed, 2.0f);
  EXPECT_EQ(barRedRows(race.screen(), kSpeedBarX), 11);
  EXPECT_EQ(barRedRows(race.screen(), kFuelBarX), 50);
  EXPECT_EQ(barRedRows(race.screen(), kWindBarX), 30);
  ASSERT_EQ(race.frame(), FrameEnd::Next);
  EXPECT_EQ(barRedRows(race.screen(), kSpeedBarX), 10);
  EXPECT_EQ(barRedRows(race.screen(), kFuelBarX), 49);
}

// The boat is drawn after the key poll and before the sailing step: at the
// place the previous frame left it, turned to this frame's keys, with the
// sail shape the previous frame's sailing step chose.
TEST(RuleFrameOrder, BoatIsDrawnBeforeItMoves) {
  // Frame 1: motor on and sail 1 with the wind abeam: the step raises the speed
  // to 0.2 (boatY 129.8) and picks sail shape 3.
  RaceFrames race({.script = "frame 1 Space Up\n"});
  ASSERT_EQ(race.started(), Transfer::Run);
  const Screen& s = race.screen();
  ASSERT_EQ(race.frame(), FrameEnd::Next);
  EXPECT_FLOAT_EQ(race.st().boatY, 129.8f);
  EXPECT_EQ(race.st().sailShape, 3);
  // Drawn at anchor (300, 130) with the start shape 0: the stern line on row
  // 140 and the boom straight aft from the mast (308, 123) to (308, 138).
  EXPECT_EQ(s.pixelColour(307, 140), 4);
  EXPECT_EQ(s.pixelColour(307, 139), 9);
  EXPECT_EQ(s.pixelColour(308, 138), 15);
  EXPECT_EQ(s.pixelColour(317, 137), 9);
  ASSERT_EQ(race.frame(), FrameEnd::Next);
  // Frame 2 erased that boat and drew it at anchor (300, 129) with shape 3,
  // whose boom ends 17 right of and 7 below the anchor.
  EXPECT_EQ(s.pixelColour(307, 140), 9);
  EXPECT_EQ(s.pixelColour(307, 139), 4);
  EXPECT_EQ(s.pixelColour(308, 138), 9);
  EXPECT_EQ(s.pixelColour(317, 136), 15);
}

// The course is drawn before the panel: on the first frame its erasing steps
// paint column 0 of the panel with water, and the panel texts printed after
// it cover that column again in their rows.
TEST(RuleFrameOrder, CourseIsDrawnBeforeThePanelTexts) {
  RaceFrames race;
  ASSERT_EQ(race.started(), Transfer::Run);
  ASSERT_EQ(race.frame(), FrameEnd::Next);
  const Screen& s = race.screen();
  EXPECT_EQ(s.pixelColour(0, 50), 9);
  EXPECT_EQ(s.pixelColour(0, 0), 9);
  for (int y = 80; y <= 95; ++y) EXPECT_EQ(s.pixelColour(0, y), 0) << "row " << y;  // " HM:" and " Leben:"
  EXPECT_EQ(cellText(s, 11, 1, 7, 4), " HM:off");
  EXPECT_EQ(cellText(s, 12, 1, 10, 4), " Leben: 5 ");
}

// Step 1: the busy-wait makes floor(delayCount) passes, none below 1, in
// every frame, and the number is read again only after a course load.
TEST(RuleFrameOrder, BusyWaitPassesPerFrame) {
  struct Case {
    const char* commandLine;
    std::uint64_t passes;
  };
  const Case cases[] = {{"", 0}, {"0.9", 0}, {"1", 1}, {"1.5", 1}, {"2.9", 2}, {"-5", 0}, {"7.99", 7}, {"1D2", 100}};
  for (const Case& c : cases) {
    RaceFrames race({.commandLine = c.commandLine});
    ASSERT_EQ(race.started(), Transfer::Run);
    ASSERT_EQ(race.frame(), FrameEnd::Next);
    EXPECT_EQ(race.backend().busyWaitPasses(), c.passes) << c.commandLine;
    ASSERT_EQ(race.frame(), FrameEnd::Next);
    EXPECT_EQ(race.backend().busyWaitPasses(), 2 * c.passes) << c.commandLine;
  }
}

}  // namespace
}  // namespace marevol
