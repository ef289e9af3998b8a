// The game loop: start-up, the frames, and every transfer of control until the
// program ends.
#pragma once

#include <string>

#include "state/game.hpp"

namespace marevol {

// One step of the game loop: carries out `next` and says where control goes
// then. Run, Crash, Complete and NextCourse run their step; GameOver and
// Victory show their end of the game and give Quit; Quit gives Quit.
Transfer advance(Game& game, Transfer next);
// Runs the whole program from start-up to its end; returns the exit status.
// A fatal error shows its report, waits for a key and gives status 1; so does
// memory running out ("Out of memory"), unless even the report finds none,
// when std::bad_alloc leaves with outOfMemory set.
int runGame(Game& game);
// runGame, also when the program is ended from outside (window closed, a run
// limit, a script that ran out at a prompt): the exit status either way.
int runToEnd(Game& game);

// The fatal report on the screen and its key wait.
void showFatalReport(Service& svc, const std::string& message);

}  // namespace marevol
