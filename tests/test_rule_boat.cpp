// The boat drawing of a race frame: hull corners, mast and boom end for every
// heading and sail shape, at the floor of the boat's place.
#include <gtest/gtest.h>

#include "race_frames.hpp"

namespace marevol {
namespace {

using testing::RaceFrames;

struct Offset {
  int x, y;
};

// Hull corners in drawing order, per heading, from the anchor.
const Offset kHull[8][7] = {
    {{0, 0}, {0, -10}, {7, -17}, {14, -10}, {14, 10}, {1, 10}, {1, 0}},
    {{0, 0}, {17, -7}, {34, -10}, {27, -3}, {-7, 11}, {-16, 7}, {1, 0}},
    {{0, 0}, {24, 0}, {41, 3}, {24, 6}, {-24, 6}, {-24, 0}, {0, 0}},
    {{0, 0}, {17, 7}, {24, 14}, {7, 11}, {-27, -3}, {-18, -7}, {-1, 0}},
    {{0, 0}, {0, 10}, {-7, 17}, {-14, 10}, {-14, -10}, {-1, -10}, {-1, 0}},
    {{0, 0}, {-17, 7}, {-34, 10}, {-27, 3}, {7, -11}, {16, -7}, {-1, 0}},
    {{0, 0}, {-24, 0}, {-41, -3}, {-24, -6}, {24, -6}, {24, 0}, {0, 0}},
    {{0, 0}, {-17, -7}, {-24, -14}, {-7, -11}, {27, 3}, {18, 7}, {1, 0}},
};
const Offset kMast[8] = {{8, -7}, {18, -3}, {17, 3}, {6, 7}, {-8, 7}, {-17, 3}, {-17, -3}, {-6, -7}};
const float kShapes[7] = {0, 3, 6, 9, 1, 4, 7};
// Boom end per heading, for the shapes in the order of kShapes.
const Offset kBoomEnd[8][7] = {
    {{8, 8}, {17, 7}, {33, 4}, {38, -7}, {0, 5}, {-13, 2}, {-22, -7}},
    {{-8, 8}, {0, 10}, {18, 12}, {39, 6}, {-8, 4}, {-12, -3}, {-4, -11}},
    {{-19, 3}, {-18, 7}, {-9, 14}, {17, 16}, {-12, 0}, {-4, -6}, {17, -9}},
    {{-19, -3}, {-25, 0}, {-30, 7}, {-15, 16}, {-9, -4}, {6, -5}, {27, -2}},
    {{-8, -8}, {-17, -7}, {-33, -4}, {-38, 7}, {0, -5}, {13, -2}, {22, 7}},
    {{8, -8}, {0, -10}, {-17, -12}, {-39, -6}, {8, -4}, {13, 3}, {4, 11}},
    {{19, -3}, {18, -7}, {9, -14}, {-17, -16}, {12, 0}, {4, 6}, {-17, 9}},
    {{19, 3}, {25, 0}, {30, -7}, {15, -16}, {9, 4}, {-6, 5}, {-27, 2}},
};

// The first frame draws the boat with the heading and sail shape it starts
// with (no key changes them) where boatY puts it.
void drawBoatIn(RaceFrames& race, float heading, float sailShape, float boatY) {
  race.st().heading = heading;
  race.st().sailShape = sailShape;
  race.st().boatY = boatY;
  race.frame();
}

TEST(RuleBoat, HullCornersPerHeading) {
  for (int h = 0; h < 8; ++h) {
    for (float boatY : {130.0f, 130.7f}) {
      // Shape 2 is none of the sail drawings: the hull alone.
      RaceFrames race;
      drawBoatIn(race, static_cast<float>(h), 2, boatY);
      const Screen& s = race.screen();
      for (const Offset& o : kHull[h])
        EXPECT_EQ(s.pixelColour(300 + o.x, 130 + o.y), 4) << "heading " << h << " corner " << o.x << "," << o.y;
      EXPECT_EQ(s.pixelColour(300 + kMast[h].x, 130 + kMast[h].y), 9) << "heading " << h << ": no sail";
      EXPECT_EQ(race.st().sailCmdFull, "BE7") << "heading " << h;
    }
  }
}

TEST(RuleBoat, MastAndBoomEndPerHeadingAndShape) {
  for (int h = 0; h < 8; ++h)
    for (int n = 0; n < 7; ++n) {
      RaceFrames race;
      drawBoatIn(race, static_cast<float>(h), kShapes[n], 130);
      const Screen& s = race.screen();
      const Offset end = kBoomEnd[h][n];
      EXPECT_EQ(s.pixelColour(300 + kMast[h].x, 130 + kMast[h].y), 15) << "heading " << h << " shape " << kShapes[n];
      EXPECT_EQ(s.pixelColour(300 + end.x, 130 + end.y), 15)
          << "heading " << h << " shape " << kShapes[n] << " boom end " << end.x << "," << end.y;
    }
}

// Above the screen the anchor keeps its sign and the boat is clipped.
TEST(RuleBoat, AnchorAboveTheScreen) {
  RaceFrames race;
  drawBoatIn(race, 0, 9, -2.5f);
  EXPECT_EQ(race.st().moveToCmd, "BM300,-3");
  const Screen& s = race.screen();
  // Only the lower ends of the sides and the stern line reach row 0..7.
  EXPECT_EQ(s.pixelColour(300, 0), 9);  // the first side runs from (300, -3) up
  EXPECT_EQ(s.pixelColour(314, 0), 4);
  EXPECT_EQ(s.pixelColour(307, 7), 4);
  EXPECT_EQ(s.pixelColour(301, 0), 4);
  EXPECT_EQ(s.pixelColour(320, 0), 9);  // the boom lies on row -10
}

}  // namespace
}  // namespace marevol
