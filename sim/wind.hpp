// The wind: a dice per frame that may turn it, weaken it or freshen it.
#pragma once

#include "state/game.hpp"

namespace marevol {

void rollWindDice(Game& game);
void turnWind(Game& game);
void changeWindStrength(Game& game);
// A direction that left 0..7 snaps to the other end (not modulo 8).
float snapDirection(float dir);

}  // namespace marevol
