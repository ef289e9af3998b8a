// Helm, sail and motor: 200 key polls per frame.
#pragma once

#include "state/game.hpp"

namespace marevol {

// Returns true when Esc was read (the program is to end at once).
bool pollControls(Game& game);

}  // namespace marevol
