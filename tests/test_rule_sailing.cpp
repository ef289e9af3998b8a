// The sailing step's rules as outcomes: what each relative wind sector and sail
// setting gives at every heading, and how speed and drift move the boat.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/sailing.hpp"

namespace marevol {
namespace {

RaceState boatAt(float heading, float windDir, float sail, float windStrength) {
  RaceState st;
  st.boatX = 300;
  st.boatY = 130;
  st.courseLength = 100000;
  st.heading = heading;
  st.windDir = windDir;
  st.sail = sail;
  st.windStrength = windStrength;
  return st;
}

// What an entry does: the target speed at wind strength 3 (where it equals the
// drive), the drift at strength 10 (where it equals the drift weight) and the
// sail drawn.
struct Outcome {
  float target, drift, sailShape;
  bool operator==(const Outcome&) const = default;
};

Outcome outcomeOf(float heading, float windDir, float sail) {
  RaceState weak = boatAt(heading, windDir, sail, 3);
  sailingStep(weak);
  RaceState strong = boatAt(heading, windDir, sail, 10);
  sailingStep(strong);
  EXPECT_EQ(weak.sailShape, strong.sailShape);
  return {weak.thrust, strong.drift, weak.sailShape};
}

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << "{target " << o.target << ", drift " << o.drift << ", sail shape " << o.sailShape << "}";
}

// Per relative sector k (steps clockwise from the bow to where the wind
// blows) and sail setting: drive, drift weight (right positive), sail shape.
TEST(RuleSailing, EverySectorAndSailAtEveryHeading) {
  const Outcome table[8][4] = {
      {{0, 0, 0}, {1, 0, 1}, {2, 0, 4}, {3, 0, 7}},     // from astern
      {{1, 1, 0}, {2, 1, 3}, {3, 1, 6}, {2, 0, 9}},     // port quarter
      {{0, 2, 0}, {1, 2, 3}, {2, 1, 6}, {0, 0, 9}},     // abeam from port
      {{0, 1, 0}, {2, 1, 3}, {0, 0, 6}, {0, 0, 6}},     // port bow
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},     // dead ahead
      {{0, -1, 0}, {2, -1, 1}, {0, 0, 4}, {0, 0, 4}},   // starboard bow
      {{0, -2, 0}, {1, -2, 1}, {2, -1, 4}, {0, 0, 7}},  // abeam from starboard
      {{1, -1, 0}, {2, -1, 1}, {3, -1, 4}, {2, 0, 7}},  // starboard quarter
  };
  for (int heading = 0; heading < 8; ++heading)
    for (int k = 0; k < 8; ++k)
      for (int sail = 0; sail < 4; ++sail) {
        const auto windDir = static_cast<float>((heading + k) % 8);
        EXPECT_EQ(outcomeOf(static_cast<float>(heading), windDir, static_cast<float>(sail)), table[k][sail])
            << "heading " << heading << ", wind toward " << windDir << " (sector " << k << "), sail " << sail;
      }
}

// The movement of one frame at speed 2 with drift +1 or -1: diagonals move
// half the speed along each axis and add half the drift to dx only; the drift
// goes to dx on headings 0 and 4 (same sign), to dy on 2 and to -dy on 6.
TEST(RuleSailing, MovementPerHeadingWithDrift) {
  struct Case {
    float heading, drift, dx, dy, scroll;
  };
  const Case cases[] = {
      {0, 1, 1, -2, 1},   {0, -1, -1, -2, -1}, {1, 1, 1.5f, -1, 1},   {1, -1, 0.5f, -1, 0},
      {2, 1, 2, 1, 2},    {2, -1, 2, -1, 2},   {3, 1, 1.5f, 1, 1},    {3, -1, 0.5f, 1, 0},
      {4, 1, 1, 2, 1},    {4, -1, -1, 2, -1},  {5, 1, -0.5f, 1, -1},  {5, -1, -1.5f, 1, -2},
      {6, 1, -2, -1, -2}, {6, -1, -2, 1, -2},  {7, 1, -0.5f, -1, -1}, {7, -1, -1.5f, -1, -2},
  };
  for (const Case& c : cases) {
    // Sail 0 with the wind abeam (sector 2 or 6) gives no drive and a drift
    // weight of +2 or -2, which strength 6 makes +1 or -1; from 2.2 the speed
    // eases down to 2.
    const int sector = c.drift > 0 ? 2 : 6;
    RaceState st = boatAt(c.heading, static_cast<float>((static_cast<int>(c.heading) + sector) % 8), 0, 6);
    st.speed = 2.2f;
    EXPECT_FALSE(sailingStep(st));
    ASSERT_EQ(st.speed, 2.0f);
    ASSERT_EQ(st.drift, c.drift);
    EXPECT_EQ(st.dx, c.dx) << "heading " << c.heading << " drift " << c.drift;
    EXPECT_EQ(st.dy, c.dy) << "heading " << c.heading << " drift " << c.drift;
    EXPECT_EQ(st.scroll, c.scroll) << "heading " << c.heading << " drift " << c.drift;
    EXPECT_EQ(st.boatY, 130 + c.dy) << "heading " << c.heading << " drift " << c.drift;
  }
}

// The easing adds the single-precision constants 0.2 and -0.2
// (+-0.200000003). From the rest just below 0 that the speed reaches coming
// down to a target of 0, a rise toward 1/3 gives exactly 2^-25; 0.2 in higher
// precision would give 2.68e-8.
TEST(RuleSailing, EasingAddsTheSinglePrecisionSteps) {
  RaceState st = boatAt(0, 4, 0, 6);  // sector 4: target 0
  st.speed = 1.8000001907f;
  for (int n = 0; n < 10; ++n) sailingStep(st);
  ASSERT_FLOAT_EQ(st.speed, -0.19999997f);
  st.windDir = 0;  // sector 0, sail 1 at strength 1: target 1/3
  st.sail = 1;
  st.windStrength = 1;
  sailingStep(st);
  EXPECT_EQ(st.speed, std::ldexp(1.0f, -25));
}

}  // namespace
}  // namespace marevol
