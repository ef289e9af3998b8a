// The key poll of a frame: keys add up within the frame, the sail is clamped
// and the heading snapped to the far end afterwards; Esc ends the program
// after the keys before it, before the boat is drawn.
#include <gtest/gtest.h>

#include "race_frames.hpp"

namespace marevol {
namespace {

using testing::RaceFrames;

TEST(RuleControls, KeysOfOneFrame) {
  struct Case {
    const char* keys;
    float heading, sail, motorOn;  // before the frame
    float headingAfter, sailAfter, motorAfter;
  };
  const Case cases[] = {
      {"Up Up Up Up Up", 0, 1, 0, 0, 3, 0},            // 6 is clamped to 3
      {"Down Down Down Down Down", 0, 2, 0, 0, 0, 0},  // -3 is clamped to 0
      {"Down", 0, 0, 0, 0, 0, 0},
      {"Right Right Right", 6, 0, 0, 0, 0, 0},  // 9 snaps to 0, not 1
      {"Left Left Left", 1, 0, 0, 7, 0, 0},     // -2 snaps to 7, not 6
      {"Right Left Up Down", 3, 2, 0, 3, 2, 0},
      {"Space Space", 0, 0, 1, 0, 0, 1},  // an even number leaves the motor
      {"Space Space Space", 0, 0, 0, 0, 0, 1},
      {"a 1 Enter Code:9 Scan:59 Right", 0, 0, 0, 1, 0, 0},  // other keys are read and ignored
  };
  for (const Case& c : cases) {
    RaceFrames race({.script = std::string("frame 1 ") + c.keys + "\n"});
    ASSERT_EQ(race.started(), Transfer::Run);
    race.st().heading = c.heading, race.st().sail = c.sail, race.st().motorOn = c.motorOn;
    race.frame();
    EXPECT_EQ(race.st().heading, c.headingAfter) << c.keys;
    EXPECT_EQ(race.st().sail, c.sailAfter) << c.keys;
    EXPECT_EQ(race.st().motorOn, c.motorAfter) << c.keys;
  }
}

TEST(RuleControls, EscAfterOtherKeysEndsBeforeTheBoatIsDrawn) {
  RaceFrames race({.script = "frame 1 Right Up Esc Right Up\n"});
  ASSERT_EQ(race.started(), Transfer::Run);
  EXPECT_EQ(race.frame(), FrameEnd::Esc);
  EXPECT_EQ(race.st().heading, 1);  // the keys before Esc were applied, at once
  EXPECT_EQ(race.st().sail, 1);
  EXPECT_EQ(race.st().lastBoatCmd, "");  // no boat drawn in this frame
  EXPECT_EQ(race.screen().pixelColour(300, 125), 9);
  EXPECT_EQ(race.st().scroll, 0);  // and nothing moved
}

// A frame reads at most 200 keys, one a poll, each key using one up; the rest
// wait in the buffer for the next frame. The counter ends at 200, and the key
// text is that of the last poll ("" once the keys ran out).
TEST(RuleControls, TwoHundredPollsAFrame) {
  struct Case {
    int letters;  // typed before one right arrow
    float headingAfter;
    std::size_t keysLeft;
    std::string keyText;
  };
  const Case cases[] = {
      {2, 1, 0, ""},
      {198, 1, 0, ""},
      {199, 1, 0, std::string("\0M", 2)},  // the right arrow is the 200th key
      {200, 0, 1, "a"},                    // it waits for the next frame
  };
  for (const Case& c : cases) {
    std::string script = "frame 1";
    for (int n = 0; n < c.letters; ++n) script += " a";
    RaceFrames race({.script = script + " Right\n"});
    ASSERT_EQ(race.started(), Transfer::Run);
    race.frame();
    EXPECT_EQ(race.st().heading, c.headingAfter) << c.letters;
    EXPECT_EQ(race.game().svc.keyboard().size(), c.keysLeft) << c.letters;
    EXPECT_EQ(race.st().poll, 200) << c.letters;
    EXPECT_EQ(race.st().keyText, c.keyText) << c.letters;
  }
}

}  // namespace
}  // namespace marevol
