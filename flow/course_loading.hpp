// Reading courses from the open course file into the obstacle table.
#pragma once

#include "state/game.hpp"

namespace marevol {

// Reads the next course; Victory when the file is at its end, else Run.
Transfer loadCourse(Game& game);
// The first load of the run: levelsPerLoad (= game.startCourse) courses in a
// row, the last one played; Victory when the file ends before that.
Transfer loadFirstCourses(Game& game);

}  // namespace marevol
