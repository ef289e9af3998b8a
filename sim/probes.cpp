#include "sim/probes.hpp"

#include "flow/race_rules.hpp"
#include "platform/numbers.hpp"

namespace marevol {

void placeProbes(Game& game) {
  RaceState& st = game.st;
  Service& svc = game.svc;
  st.turnCmd.assign("TA");
  appendWholeText(st.turnCmd, headingTurnDegrees(st.heading));
  svc.drawTurtle({"BM", wholeText(floorWhole(st.boatX)), ",", wholeText(floorWhole(st.boatY))});
  for (int n = 1; n <= 6; ++n) {
    svc.drawTurtle({st.turnCmd, kProbeMoves[n - 1]});
    st.probeX[static_cast<std::size_t>(n)] = static_cast<float>(svc.screen().cursorX());
    st.probeY[static_cast<std::size_t>(n)] = static_cast<float>(svc.screen().cursorY());
  }
}

bool probeCollisions(Game& game) {
  RaceState& st = game.st;
  placeProbes(game);
  for (int i = 1; i <= 6; ++i) {
    st.i = static_cast<float>(i);
    const auto n = static_cast<std::size_t>(i);
    if (!passable(game.svc.screen().pixelColour(st.probeX[n], st.probeY[n]))) return true;
  }
  return false;
}

}  // namespace marevol
