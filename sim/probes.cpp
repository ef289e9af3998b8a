#include "sim/probes.hpp"

#include <cstring>
#include <optional>

#include "machine/keyed_turtle.hpp"
#include "machine/numbers.hpp"
#include "state/race_rules.hpp"

namespace marevol {

namespace {

// The probes' strings: the turn command and a probe's move.
constexpr KeyedTurtle kProbeStrings{'P'};

// The shape of a probe string, from the turn command (at most seven
// characters, in the low bytes) and the probe's number.
std::optional<std::uint64_t> turnBytes(std::string_view turnCmd) {
  if (turnCmd.size() > 7) return std::nullopt;
  std::uint64_t bytes = 0;
  std::memcpy(&bytes, turnCmd.data(), turnCmd.size());
  return bytes;
}
std::optional<std::uint64_t> probeShape(std::optional<std::uint64_t> turn, int n) {
  if (!turn) return std::nullopt;
  return *turn | std::uint64_t(n) << 56;
}

}  // namespace

void placeProbes(Game& game) {
  RaceState& st = game.st;
  Screen& screen = game.svc.screen();
  st.turnCmd.assign("TA");
  appendWholeText(st.turnCmd, headingTurnDegrees(st.heading));
  kProbeStrings.draw(screen, {.move = KeyedTurtle::Move{floorWhole(st.boatX), floorWhole(st.boatY)}});
  const std::optional<std::uint64_t> turn = turnBytes(st.turnCmd);
  for (int n = 1; n <= 6; ++n) {
    kProbeStrings.draw(screen, {.shape = probeShape(turn, n), .rest = {st.turnCmd, kProbeMoves[n - 1]}});
    st.probeX[static_cast<std::size_t>(n)] = static_cast<float>(screen.cursorX());
    st.probeY[static_cast<std::size_t>(n)] = static_cast<float>(screen.cursorY());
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
