#include "display/boat.hpp"

#include "flow/race_rules.hpp"
#include "platform/numbers.hpp"
#include "platform/turtle.hpp"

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

void drawBoat(Screen& screen, RaceState& st) {
  st.moveToCmd.assign("BM");
  appendWholeText(st.moveToCmd, floorWhole(st.boatX));
  st.moveToCmd.push_back(',');
  appendWholeText(st.moveToCmd, floorWhole(st.boatY));
  st.hullCmd.clear();
  appendHullPath(st.hullCmd, st.heading);
  st.boatCmd.assign(st.moveToCmd).append(st.hullCmd);
  st.sailCmd.clear();
  appendSailPath(st.sailCmd, st.heading, st.sailShape);
  st.sailCmdFull.assign("BE7").append(st.sailCmd);
  drawTurtle(screen, {"C9", st.lastBoatCmd});
  drawTurtle(screen, {"C4", st.boatCmd, "C15", st.sailCmdFull});
  st.lastBoatCmd.assign(st.boatCmd).append(st.sailCmdFull);
}

}  // namespace marevol
