// The fixed screen (panel, dividers, water) and the instrument panel.
#pragma once

#include "flow/game.hpp"

namespace marevol {

// Draws the fixed screen; true when an F10 press cut it short (it is then run
// again from its beginning after the answer).
bool drawPlayfield(Game& game);
void updatePanel(Game& game);
void burnFuel(RaceState& st);
void printWindName(Game& game);

}  // namespace marevol
