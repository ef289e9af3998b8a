// One trace object per race frame, written when the frame is left.
#pragma once

#include "state/game.hpp"

namespace marevol {

void traceFrame(Game& game, FrameEnd end);

}  // namespace marevol
