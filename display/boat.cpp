#include "display/boat.hpp"

#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "machine/keyed_turtle.hpp"
#include "machine/numbers.hpp"
#include "machine/turtle.hpp"
#include "state/race_rules.hpp"

namespace marevol {

namespace {

// Per sail shape: the turn added to the hull's turn minus 360, and the boom.
struct SailDrawing {
  float shape;
  int extraTurn;
  const char* move;
};
constexpr SailDrawing kSailDrawings[] = {
    {0, 0, "D15"}, {3, 15, "D15"}, {6, 45, "D15"}, {9, 0, "R30"}, {1, 75, "L30"}, {4, 45, "L30"}, {7, 0, "L30"},
};

// The paths are appended to strings that keep their storage from frame to
// frame, so that drawing the boat does not allocate.
void appendHullPath(std::string& out, float heading) {
  out.append("TA");
  appendWholeText(out, headingTurnDegrees(heading));
  out.append("U10E7F7D20L13U10");
}

void appendSailPath(std::string& out, float heading, float sailShape) {
  const long double a = headingTurnDegrees(heading) - 360.0L;
  for (const SailDrawing& d : kSailDrawings) {
    if (sailShape == d.shape) {
      out.append("TA");
      appendWholeText(out, a + d.extraTurn);
      out.append(d.move);
      return;
    }
  }
  // no sail for any other shape
}

}  // namespace

std::string hullPath(float heading) {
  std::string path;
  appendHullPath(path, heading);
  return path;
}

std::string sailPath(float heading, float sailShape) {
  std::string path;
  appendSailPath(path, heading, sailShape);
  return path;
}

namespace {

// The boat's strings: after its colour and the blank move to the boat, a
// hull at a turn and the sail of a shape.
constexpr KeyedTurtle kBoatStrings{'B'};

// The shape of the hull and sail, for a whole turn of at most four digits
// (the sail's turn then follows from it and the sail shape).
std::optional<std::uint64_t> boatShape(long double turn, float sailShape) {
  const std::optional<int> t = fourDigitWhole(turn);
  if (!t) return std::nullopt;
  std::uint64_t sail = std::size(kSailDrawings);  // no sail drawing
  for (std::size_t i = 0; i < std::size(kSailDrawings); ++i)
    if (sailShape == kSailDrawings[i].shape) sail = i;
  return std::uint64_t{static_cast<std::uint16_t>(*t)} | sail << 16;
}

}  // namespace

// The boat is erased by drawing last frame's string in the water's colour and
// drawn anew in red with a white sail.
void drawBoat(Screen& screen, RaceState& st) {
  const long double bx = floorWhole(st.boatX), by = floorWhole(st.boatY);
  st.moveToCmd.assign("BM");
  appendWholeText(st.moveToCmd, bx);
  st.moveToCmd.push_back(',');
  appendWholeText(st.moveToCmd, by);
  st.hullCmd.clear();
  appendHullPath(st.hullCmd, st.heading);
  st.boatCmd.assign(st.moveToCmd).append(st.hullCmd);
  st.sailCmd.clear();
  appendSailPath(st.sailCmd, st.heading, st.sailShape);
  st.sailCmdFull.assign("BE7").append(st.sailCmd);

  kBoatStrings.drawAgain(screen, 9, st.lastBoatCmd);
  const std::optional<std::uint64_t> shape = boatShape(headingTurnDegrees(st.heading), st.sailShape);
  kBoatStrings.draw(
      screen,
      {.colour = 4, .move = KeyedTurtle::Move{bx, by}, .shape = shape, .rest = {st.hullCmd, "C15", st.sailCmdFull}});
  st.lastBoatCmd.assign(st.boatCmd).append(st.sailCmdFull);
  kBoatStrings.remember(screen, st.lastBoatCmd, shape);
}

}  // namespace marevol
