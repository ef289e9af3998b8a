#include "display/boat.hpp"

#include "platform/numbers.hpp"

namespace marevol {

namespace {

long double hullTurn(float heading) { return (8.0L - heading) * 45.0L; }

}  // namespace

std::string hullPath(float heading) { return "TA" + wholeText(hullTurn(heading)) + "U10E7F7D20L13U10"; }

std::string sailPath(float heading, float sailShape) {
  const long double a = hullTurn(heading) - 360.0L;
  long double turn = 0;
  const char* move = nullptr;
  if (sailShape == 0) {
    turn = a, move = "D15";
  } else if (sailShape == 3) {
    turn = a + 15, move = "D15";
  } else if (sailShape == 6) {
    turn = a + 45, move = "D15";
  } else if (sailShape == 9) {
    turn = a, move = "R30";
  } else if (sailShape == 1) {
    turn = a + 75, move = "L30";
  } else if (sailShape == 4) {
    turn = a + 45, move = "L30";
  } else if (sailShape == 7) {
    turn = a, move = "L30";
  } else {
    return "";
  }
  return "TA" + wholeText(turn) + move;
}

void drawBoat(Game& game) {
  RaceState& st = game.st;
  Service& svc = game.svc;
  st.moveToCmd = "BM" + wholeText(floorWhole(st.boatX)) + "," + wholeText(floorWhole(st.boatY));
  st.hullCmd = hullPath(st.heading);
  st.boatCmd = st.moveToCmd + st.hullCmd;
  st.sailCmd = sailPath(st.heading, st.sailShape);
  st.sailCmdFull = "BE7" + st.sailCmd;
  svc.drawTurtle("C9" + st.lastBoatCmd);
  svc.drawTurtle("C4" + st.boatCmd + "C15" + st.sailCmdFull);
  st.lastBoatCmd = st.boatCmd + st.sailCmdFull;
}

}  // namespace marevol
