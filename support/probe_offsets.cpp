/*
 * Calls placeProbes once per heading with the boat at its start position, then subtracts that
 * position to leave offsets. The table is built on the first call and shared by reference
 * afterwards.
 */
#include "support/probe_offsets.hpp"

#include "sim/probes.hpp"
#include "state/game.hpp"
#include "state/race_rules.hpp"
#include "support/quiet_headless.hpp"

namespace marevol::support {

const ProbeOffsets& probeOffsets() {
  static const ProbeOffsets offsets = [] {
    ProbeOffsets out{};
    HeadlessBackend backend(Script{}, quietHeadless());
    Service svc(backend, "");
    Game game(svc);
    game.st.boatX = kBoatStartX;
    game.st.boatY = kBoatStartY;
    for (int h = 0; h < 8; ++h) {
      game.st.heading = static_cast<float>(h);
      placeProbes(game);
      // Probes 1 to 6 go to slots 0 to 5; a probeX of 310 would give 310 - 300 = 10.
      for (std::size_t n = 1; n <= 6; ++n)
        out[static_cast<std::size_t>(h)][n - 1] = {static_cast<int>(game.st.probeX[n]) - kBoatStartX,
                                                   static_cast<int>(game.st.probeY[n]) - kBoatStartY};
    }
    return out;
  }();
  return offsets;
}

}  // namespace marevol::support
