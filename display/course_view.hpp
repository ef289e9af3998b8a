// Drawing the scrolled course and its finish line.
#pragma once

#include "machine/screen.hpp"
#include "state/race_state.hpp"

namespace marevol {

// Screen coordinates of the course are kept within the 16-bit range: a value
// beyond it is clamped to -32768 or 32767 before it is drawn.
long double clampCourseCoord(long double v);
void drawCourse(Screen& screen, RaceState& st);

}  // namespace marevol
