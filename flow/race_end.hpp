// Crash, course completion and the two endings of the game.
#pragma once

#include "state/game.hpp"

namespace marevol {

// Beep, a wait of up to a second, the boat reset and a life less; then Run (same
// course), NextCourse (after a completed course) or GameOver.
Transfer crashReset(Game& game);
// The melody, a life more, then crashReset with the next course to follow.
Transfer completeCourse(Game& game);
// Loads the next course and reads the command-line number; Run or Victory.
Transfer nextCourse(Game& game);
void gameOver(Game& game);
void victory(Game& game);

}  // namespace marevol
