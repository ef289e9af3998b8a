// Collision probes: six points around the boat, read from the screen.
#pragma once

#include <string_view>

#include "state/game.hpp"

namespace marevol {

inline constexpr std::string_view kProbeMoves[6] = {"BL10", "BR5BU19", "BR23", "BR5BD19", "BD12", "BL33"};

// Places the probe points (turtle moves only, nothing drawn).
void placeProbes(Game& game);
// Places the probes and reads them; true when a probe sees no water.
bool probeCollisions(Game& game);
// A colour the boat may sail over: water (9) or white (15).
inline bool passable(int colour) { return colour == 9 || colour == 15; }

}  // namespace marevol
