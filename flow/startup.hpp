// Start-up: from launch to the first frame, with the title and the F10 prompt.
#pragma once

#include "state/game.hpp"

namespace marevol {

// The names of the wind strengths 1..10, each 14 characters (code page 437).
inline constexpr const char* kWindNames[11] = {
    "",
    "fast windstill",
    "fast windstill",
    "leichte Brise ",
    "leichte Brise ",
    "schwacher Wind",
    "guter Wind    ",
    "starker Wind  ",
    "starker Wind  ",
    "st\x81rmischer W.",
    "Sturm         ",
};

inline constexpr const char* kTitleLines[7] = {
    "", "                          MAREVOL II",          "", "", "               Programmierung: das MAREVOL-Team",
    "", "                Kursentwurf: das MAREVOL-Team",
};

// Runs start-up up to and including the first course load and the reading of
// the command-line number. Returns Run, or Victory when the file holds no course.
Transfer startGame(Game& game);
// Draws the fixed screen (dividers, water, panel, compass letter, wind arrow
// and name) and fills the tank; the F10 mark is looked at between every two
// steps: true when an F10 press cut it short (it is then run again from its
// beginning after the answer).
bool drawPlayfield(Game& game);
// Shows the title and waits up to 20 seconds; true when F10 cut it short.
bool titleScreen(Game& game);
// Asks for another course file and opens it (repeats while F10 is pressed again).
void askCourseFile(Game& game);

}  // namespace marevol
