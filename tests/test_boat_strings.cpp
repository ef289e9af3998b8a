// The boat and the probes are drawn from the strings they build: whatever way
// the drawing takes (a colour, a blank move and a keyed rest, or the joined
// text), the screen, pen, turtle state and drawing colour end up exactly as
// when the strings are interpreted as they are read, frame after frame,
// refusals included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "display/boat.hpp"
#include "machine/fatal.hpp"
#include "machine/numbers.hpp"
#include "machine/turtle.hpp"
#include "race_fixture.hpp"
#include "sim/probes.hpp"

namespace marevol {
namespace {

// (memcpy, not std::bit_cast: the browser build's standard library has none.)
bool sameBits(float a, float b) {
  std::uint32_t x = 0, y = 0;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

void expectSameScreen(const Screen& got, const Screen& want, const std::string& what) {
  EXPECT_EQ(0, std::memcmp(got.pixels(), want.pixels(), kScreenWidth * kScreenHeight)) << what;
  EXPECT_EQ(got.cursor(), want.cursor()) << what;
  const TurtleState &g = got.turtle(), &w = want.turtle();
  EXPECT_TRUE(g.rx == w.rx && g.ry == w.ry && g.turned == w.turned && sameBits(g.c, w.c) && sameBits(g.kx, w.kx) &&
              sameBits(g.ky, w.ky) && g.scale == w.scale)
      << what;
  EXPECT_EQ(got.drawingColour(), want.drawingColour()) << what;
}

// Interprets a string on the reference screen; the text of a refusal, if any.
std::optional<std::string> interpret(Screen& screen, const std::string& commands) {
  try {
    interpretTurtle(screen, commands);
  } catch (const FatalError& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

struct Pose {
  float x, y, heading, sailShape;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Poses in the order they are drawn: plain ones, and beside them numbers the
// keyed way does not take (negative or five-digit places, turns that are not
// whole, far beyond the screen, refused turns, no number at all).
const Pose kPoses[] = {
    {300, 130, 2, 3},   {300.6f, 130.2f, 2, 3}, {301, 131, 3, 6},     {302, 129, 3, 9},    {0, 0, 0, 0},
    {-0.5f, 12, 1, 1},  {-3, -3, 4, 4},         {639, 199, 5, 7},     {9999, -9999, 6, 2}, {10000, 5, 7, 0},
    {5, 12345, 8, 3},   {200, 100, 2.5f, 6},    {200, 100, 2.01f, 9}, {200, 100, -300, 3}, {200, 100, 300, 1},
    {1e9f, 1e9f, 2, 3}, {kNaN, 100, 2, 3},      {120, kNaN, 2, 3},    {120, 100, kNaN, 3}, {120, 100, 2, kNaN},
    {300, 130, 2, 3},   {300, 130, 2, 3},
};

// The poses, then every sail shape at one heading and place twice over, so
// that the same strings come again from the same turtle states.
std::vector<Pose> poses() {
  std::vector<Pose> out(std::begin(kPoses), std::end(kPoses));
  for (int round = 0; round < 2; ++round)
    for (float shape : {0.0f, 3.0f, 6.0f, 9.0f, 1.0f, 4.0f, 7.0f, 2.0f}) out.push_back({250, 100, 3, shape});
  return out;
}

class BoatStrings : public testing::RaceFixture {};

TEST_F(BoatStrings, BoatDrawnAsItsStringsAreInterpreted) {
  Screen& screen = svc_.screen();
  RaceState& st = game_.st;
  Screen reference = screen;
  int step = 0;
  for (const Pose& p : poses()) {
    // Once in a while the last string is changed behind the boat's back, as a
    // restored snapshot would.
    if (++step % 7 == 0) st.lastBoatCmd = "BM310,120TA90U10";
    const std::string erase = "C9" + st.lastBoatCmd;
    st.boatX = p.x;
    st.boatY = p.y;
    st.heading = p.heading;
    st.sailShape = p.sailShape;
    std::optional<std::string> fatal;
    try {
      drawBoat(screen, st);
    } catch (const FatalError& e) {
      fatal = e.what();
    }
    const std::string what = "pose " + std::to_string(step) + ": " + erase + " then " + st.boatCmd;
    std::optional<std::string> want = interpret(reference, erase);
    if (!want) want = interpret(reference, "C4" + st.boatCmd + "C15" + st.sailCmdFull);
    EXPECT_EQ(fatal, want) << what;
    expectSameScreen(screen, reference, what);
    if (fatal) {
      // The frame stopped before the boat's string was kept: keep it, as the
      // next frame of a game that went on would see it.
      st.lastBoatCmd.assign(st.boatCmd).append(st.sailCmdFull);
    }
    // Both start the next pose from the same screen.
    reference = screen;
  }
}

TEST_F(BoatStrings, ProbesPlacedAsTheirStringsAreInterpreted) {
  Screen& screen = svc_.screen();
  RaceState& st = game_.st;
  int step = 0;
  for (const Pose& p : poses()) {
    ++step;
    Screen reference = screen;
    st.boatX = p.x;
    st.boatY = p.y;
    st.heading = p.heading;
    std::optional<std::string> fatal;
    try {
      placeProbes(game_);
    } catch (const FatalError& e) {
      fatal = e.what();
    }
    const std::string what = "pose " + std::to_string(step) + ": " + st.turnCmd;
    std::optional<std::string> want =
        interpret(reference, "BM" + wholeText(floorWhole(p.x)) + "," + wholeText(floorWhole(p.y)));
    for (std::size_t n = 1; n <= 6 && !want; ++n) {
      want = interpret(reference, st.turnCmd + std::string(kProbeMoves[n - 1]));
      if (!want) {
        EXPECT_EQ(st.probeX[n], reference.cursorX()) << what << ", probe " << n;
        EXPECT_EQ(st.probeY[n], reference.cursorY()) << what << ", probe " << n;
      }
    }
    EXPECT_EQ(fatal, want) << what;
    expectSameScreen(screen, reference, what);
  }
}

}  // namespace
}  // namespace marevol
