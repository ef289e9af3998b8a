// The screens the course tool draws courses on: open water with the race's
// colours, obstacles put into a race state's slots, and the boat at its start,
// all drawn by the game's own drawing.
#pragma once

#include <vector>

#include "machine/screen.hpp"
#include "state/race_state.hpp"
#include "tools/course/course_check.hpp"

namespace marevol {

// Screen x from which the course is drawn (obstacles are clipped there).
inline constexpr int kCourseLeft = 110;
inline constexpr int kWaterColour = 9;
inline constexpr int kRaceTextColour = 4;  // the text foreground during the race
inline constexpr int kPanelColour = 11;

// A screen of open water with the race's text colours (colour -1 draws in 4).
Screen waterScreen();
// A race state holding the obstacles in slots 1.. (at most kArraySize), for drawCourse.
void putCourse(RaceState& st, const std::vector<CheckedObstacle>& obstacles, float length);
// Sets the remembered rectangles so that the next drawCourse erases nothing
// and the old finish line lies off the screen.
void suppressErasing(RaceState& st);
// Draws the boat at (boatX, boatY) with heading 0 and sail 0 over the screen,
// as the game's boat drawing does.
void drawStartBoat(Screen& screen, float boatX, float boatY);

}  // namespace marevol
