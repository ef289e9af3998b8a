#include "sim/probes.hpp"

#include <cstring>
#include <optional>

#include "machine/numbers.hpp"
#include "machine/turtle.hpp"
#include "state/race_rules.hpp"

namespace marevol {

namespace {

// The key space of the probe strings: a probe string is the turn command
// (at most seven characters, kept in the key's low bytes) and the probe's move.
const char kProbeStrings = 'P';

}  // namespace

void placeProbes(Game& game) {
  RaceState& st = game.st;
  Service& svc = game.svc;
  st.turnCmd.assign("TA");
  appendWholeText(st.turnCmd, headingTurnDegrees(st.heading));
  const long double bx = floorWhole(st.boatX), by = floorWhole(st.boatY);
  const std::optional<int> x = fourDigitWhole(bx), y = fourDigitWhole(by);
  if (x && *x >= 0 && y) {
    blankMoveTo(svc.screen(), Point16{static_cast<std::int16_t>(*x), static_cast<std::int16_t>(*y)});
  } else {
    svc.drawTurtle({"BM", wholeText(bx), ",", wholeText(by)});
  }
  const bool keyed = st.turnCmd.size() <= 7;
  std::uint64_t turnBytes = 0;
  if (keyed) std::memcpy(&turnBytes, st.turnCmd.data(), st.turnCmd.size());
  for (int n = 1; n <= 6; ++n) {
    const std::string_view move = kProbeMoves[n - 1];
    if (keyed) {
      svc.drawTurtle(TurtleKey{&kProbeStrings, turnBytes | std::uint64_t(n) << 56}, {st.turnCmd, move});
    } else {
      svc.drawTurtle({st.turnCmd, move});
    }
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
