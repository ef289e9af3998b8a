// The boat: hull and sail drawn with turtle strings, the previous boat erased.
#pragma once

#include <string>

#include "flow/game.hpp"

namespace marevol {

std::string hullPath(float heading);
std::string sailPath(float heading, float sailShape);
void drawBoat(Game& game);

}  // namespace marevol
