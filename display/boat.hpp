// The boat: hull and sail drawn with turtle strings, the previous boat erased.
#pragma once

#include <string>

#include "machine/screen.hpp"
#include "state/race_state.hpp"

namespace marevol {

std::string hullPath(float heading);
std::string sailPath(float heading, float sailShape);
// Erases the boat drawn last (in the water's colour) and draws it at
// (boatX, boatY) with its heading and sail shape; remembers what it drew.
void drawBoat(Screen& screen, RaceState& st);

}  // namespace marevol
