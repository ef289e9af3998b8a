#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sim/sailing.hpp"

namespace marevol {
namespace {

RaceState startState() {
  RaceState st;
  st.windDir = 2;
  st.windStrength = 6;
  st.boatX = 300;
  st.boatY = 130;
  st.courseLength = 100000;
  return st;
}

TEST(SailingStep, FirstFrameDriftsOnePixelWithoutSpeed) {
  RaceState st = startState();
  EXPECT_FALSE(sailingStep(st));
  EXPECT_EQ(st.drift, 1);
  EXPECT_EQ(st.dx, 1);
  EXPECT_EQ(st.speed, 0);
  EXPECT_EQ(st.scroll, 1);
  EXPECT_EQ(st.boatY, 130);
  EXPECT_EQ(st.sailShape, 0);
}

TEST(SailingStep, MotorSpeedSequenceSettlesBelowTarget) {
  RaceState st = startState();
  st.windDir = 4;  // sector 4 from heading 0: no drive from the wind
  st.motorOn = 1;
  const std::vector<float> expected = {0.2f,          0.4f,          0.6000000238f, 0.8000000119f,
                                       1.0f,          1.2000000477f, 1.4000000954f, 1.6000001431f,
                                       1.8000001907f, 1.8000001907f, 1.8000001907f};
  for (float want : expected) {
    sailingStep(st);
    EXPECT_EQ(st.speed, want);
  }
}

TEST(SailingStep, SettlesFromBelowAtStrengthTen) {
  RaceState st = startState();
  st.windDir = 2;
  st.heading = 1;  // sector 1, sail 2: thrust 3
  st.sail = 2;
  st.windStrength = 10;
  for (int n = 0; n < 80; ++n) sailingStep(st);
  EXPECT_FLOAT_EQ(st.speed, 9.9999952f);
  EXPECT_LT(st.speed, 10.0f);
}

TEST(SailingStep, TargetOfOneThirdStopsAtPointTwo) {
  RaceState st = startState();
  st.windDir = 0;  // sector 0, sail 1: thrust 1
  st.sail = 1;
  st.windStrength = 1;
  for (int n = 0; n < 5; ++n) sailingStep(st);
  EXPECT_EQ(st.thrust, 0.33333334f);
  EXPECT_EQ(st.speed, 0.2f);
}

TEST(SailingStep, ComingDownRestsJustBelowZero) {
  RaceState st = startState();
  st.windDir = 4;
  st.speed = 1.8000001907f;
  for (int n = 0; n < 9; ++n) sailingStep(st);
  EXPECT_EQ(st.speed, std::ldexp(1.0f, -25));  // 0.0000000298, still above the target
  sailingStep(st);
  EXPECT_FLOAT_EQ(st.speed, -0.19999997f);
  sailingStep(st);
  EXPECT_FLOAT_EQ(st.speed, -0.19999997f);
}

struct MoveCase {
  float heading, speed, scrollAfter;
};

TEST(SailingStep, ScrollTakesTheFloorOfTheMovement) {
  // Wind dead ahead for every heading keeps drift at 0 and the speed falling
  // by exactly 0.2 toward 0 from the start value.
  const MoveCase cases[] = {
      {2, 1.0f, 0},   // 0.8 to the right: no progress
      {6, 1.0f, -1},  // 0.8 to the left: one pixel back
      {2, 2.2f, 2},   // 2.0 to the right
      {1, 3.2f, 1},   // 3.0 / 2 = 1.5 diagonal
      {7, 3.2f, -2},  // -1.5 diagonal
  };
  for (const MoveCase& c : cases) {
    RaceState st = startState();
    st.heading = c.heading;
    st.windDir = static_cast<float>((static_cast<int>(c.heading) + 4) % 8);
    st.speed = c.speed;
    sailingStep(st);
    EXPECT_EQ(st.scroll, c.scrollAfter) << "heading " << c.heading << " speed " << c.speed;
  }
}

TEST(SailingStep, DriftByWeightAndStrength) {
  struct Case {
    float windDir, strength, drift;
  };
  // Heading 0, sail 0: sector = windDir. Sector 2 has weight +2, sector 3 +1,
  // sector 6 -2, sector 5 -1.
  const Case cases[] = {{2, 4, 0}, {2, 5, 1},  {2, 9, 1},   {2, 10, 2}, {3, 9, 0},  {3, 10, 1},
                        {6, 4, 0}, {6, 5, -1}, {6, 10, -2}, {5, 9, 0},  {5, 10, -1}};
  for (const Case& c : cases) {
    RaceState st = startState();
    st.windDir = c.windDir;
    st.windStrength = c.strength;
    sailingStep(st);
    EXPECT_EQ(st.drift, c.drift) << "windDir " << c.windDir << " strength " << c.strength;
  }
}

TEST(SailingStep, DriftDirectionPerHeading) {
  // Heading 4 with positive drift moves the course forward like heading 0;
  // heading 2 puts drift into dy, heading 6 into -dy.
  struct Case {
    float heading, windDir, dx, dy;
  };
  const Case cases[] = {{0, 2, 1, 0}, {4, 6, 1, 0}, {2, 4, 0, 1}, {6, 0, 0, -1}, {1, 3, 0.5f, 0}};
  for (const Case& c : cases) {
    RaceState st = startState();
    st.heading = c.heading;
    st.windDir = c.windDir;  // sector 2: drift weight +2, thrust 0 at sail 0
    sailingStep(st);
    EXPECT_EQ(st.dx, c.dx) << "heading " << c.heading;
    EXPECT_EQ(st.dy, c.dy) << "heading " << c.heading;
  }
}

TEST(SailingStep, FinishRuleStopsBeforeTheVerticalMove) {
  RaceState st = startState();
  st.courseLength = 356;
  st.heading = 4;
  st.windDir = 6;  // drift +1 forward on heading 4
  st.speed = 1;
  EXPECT_TRUE(sailingStep(st));  // scroll 1 + 355 >= 356
  EXPECT_EQ(st.boatY, 130);      // not moved in the finishing frame

  RaceState empty = startState();
  empty.courseLength = 0;
  empty.windDir = 4;
  EXPECT_TRUE(sailingStep(empty));
}

TEST(SailingTable, MirrorSymmetry) {
  const auto mirror = [](float shape) -> float {
    if (shape == 3) return 1;
    if (shape == 1) return 3;
    if (shape == 6) return 4;
    if (shape == 4) return 6;
    if (shape == 9) return 7;
    if (shape == 7) return 9;
    return shape;
  };
  for (int k = 1; k <= 7; ++k) {
    for (int s = 0; s < 4; ++s) {
      const SailingEntry& a = kSailingTable[k][s];
      const SailingEntry& b = kSailingTable[8 - k][s];
      EXPECT_EQ(a.thrust, b.thrust) << k << "," << s;
      EXPECT_EQ(a.driftA, b.driftB) << k << "," << s;
      EXPECT_EQ(mirror(a.sailShape), b.sailShape) << k << "," << s;
    }
  }
}

}  // namespace
}  // namespace marevol
