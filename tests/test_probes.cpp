// Collision probes against the screen edges and colours.
#include <gtest/gtest.h>

#include "display/boat.hpp"
#include "display/playfield.hpp"
#include "race_fixture.hpp"
#include "sim/probes.hpp"

namespace marevol {
namespace {

class ProbeTest : public testing::RaceFixture {
 protected:
  ProbeTest() {
    drawPlayfield(game_);
    game_.st.boatX = 300;
  }
  bool crashesAt(float heading, float boatY) {
    game_.st.heading = heading;
    game_.st.boatY = boatY;
    return probeCollisions(game_);
  }
};

TEST_F(ProbeTest, ScreenEdgesPerHeading) {
  const int lowest[8] = {19, 15, 4, 11, 12, 15, 10, 19};
  const int highest[8] = {187, 184, 189, 180, 180, 184, 195, 188};
  for (int h = 0; h < 8; ++h) {
    EXPECT_FALSE(crashesAt(static_cast<float>(h), static_cast<float>(lowest[h]))) << h;
    EXPECT_TRUE(crashesAt(static_cast<float>(h), static_cast<float>(lowest[h]) - 0.5f)) << h;
    EXPECT_FALSE(crashesAt(static_cast<float>(h), static_cast<float>(highest[h]) + 0.9f)) << h;
    EXPECT_TRUE(crashesAt(static_cast<float>(h), static_cast<float>(highest[h]) + 1)) << h;
  }
}

TEST_F(ProbeTest, PassableAndSolidColours) {
  struct Case {
    int colour;
    bool crash;
  };
  // Probe 1 at heading 0 stands 10 pixels left of the anchor.
  const Case cases[] = {{9, false}, {15, false}, {4, true}, {0, true}, {11, true}, {14, true}};
  for (const Case& c : cases) {
    svc_.screen().fillBox(285, 125, 295, 135, c.colour);
    EXPECT_EQ(crashesAt(0, 130), c.crash) << "colour " << c.colour;
    EXPECT_EQ(game_.st.i, c.crash ? 1 : 6) << "colour " << c.colour;
  }
}

TEST_F(ProbeTest, OnlyTheFirstSolidProbeIsRead) {
  // Probe 3 (18, -19) and probe 5 (23, 12) are both on red; the loop stops at 3.
  svc_.screen().fillBox(318, 111, 318, 111, 4);
  svc_.screen().fillBox(323, 142, 323, 142, 4);
  EXPECT_TRUE(crashesAt(0, 130));
  EXPECT_EQ(game_.st.i, 3);
}

TEST_F(ProbeTest, FastDiagonalBoatMeetsItsOwnHull) {
  // The boat is drawn before the move and probed after it. Per heading, the
  // changes of floor(boatY) in one frame that put a probe on the old hull.
  struct Case {
    int heading;
    int rows;  // negative: upward
    bool crash;
  };
  const Case cases[] = {
      {1, -4, false}, {1, -5, true}, {1, -6, true}, {1, -7, false}, {5, 4, false},  {5, 5, true},
      {5, 6, false},  {3, 5, false}, {3, 6, true},  {3, 7, false},  {7, -5, false}, {7, -6, true},
      {0, -6, false}, {2, 6, false}, {4, 6, false}, {6, -6, false},
  };
  for (const Case& c : cases) {
    svc_.screen().fillBox(112, 0, 639, 199, 9);
    game_.st.lastBoatCmd.clear();
    game_.st.heading = static_cast<float>(c.heading);
    game_.st.sailShape = 0;
    game_.st.boatY = 100;
    drawBoat(svc_.screen(), game_.st);
    EXPECT_EQ(crashesAt(static_cast<float>(c.heading), static_cast<float>(100 + c.rows)), c.crash)
        << "heading " << c.heading << " rows " << c.rows;
  }
}

}  // namespace
}  // namespace marevol
