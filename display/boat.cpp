#include "display/boat.hpp"

#include "flow/race_rules.hpp"
#include "platform/numbers.hpp"
#include "platform/turtle.hpp"

namespace marevol {

std::string hullPath(float heading) { return "TA" + wholeText(headingTurnDegrees(heading)) + "U10E7F7D20L13U10"; }

// Per sail shape: the turn added to the hull's turn minus 360, and the boom.
struct SailDrawing {
  float shape;
  int extraTurn;
  const char* move;
};
constexpr SailDrawing kSailDrawings[] = {
    {0, 0, "D15"}, {3, 15, "D15"}, {6, 45, "D15"}, {9, 0, "R30"}, {1, 75, "L30"}, {4, 45, "L30"}, {7, 0, "L30"},
};

std::string sailPath(float heading, float sailShape) {
  const long double a = headingTurnDegrees(heading) - 360.0L;
  for (const SailDrawing& d : kSailDrawings)
    if (sailShape == d.shape) return "TA" + wholeText(a + d.extraTurn) + d.move;
  return "";  // no sail for any other shape
}

void drawBoat(Screen& screen, RaceState& st) {
  st.moveToCmd = "BM" + wholeText(floorWhole(st.boatX)) + "," + wholeText(floorWhole(st.boatY));
  st.hullCmd = hullPath(st.heading);
  st.boatCmd = st.moveToCmd + st.hullCmd;
  st.sailCmd = sailPath(st.heading, st.sailShape);
  st.sailCmdFull = "BE7" + st.sailCmd;
  drawTurtle(screen, "C9" + st.lastBoatCmd);
  drawTurtle(screen, "C4" + st.boatCmd + "C15" + st.sailCmdFull);
  st.lastBoatCmd = st.boatCmd + st.sailCmdFull;
}

}  // namespace marevol
