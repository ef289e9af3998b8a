// Turtle command strings drawn on the screen's pen (the graphics cursor).
#pragma once

#include <string_view>

#include "platform/screen.hpp"

namespace marevol {

// Interprets one command string from its first to its last character. A faulty
// command ends the program with "Illegal function call" (FatalError) after the
// commands before it have been carried out.
void drawTurtle(Screen& screen, std::string_view commands);

}  // namespace marevol
