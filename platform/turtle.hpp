// Turtle command strings drawn on the screen's pen (the graphics cursor).
#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/screen.hpp"
#include "platform/turtle_cache.hpp"

namespace marevol {

// Interprets one command string from its first to its last character. A faulty
// command ends the program with "Illegal function call" (FatalError) after the
// commands before it have been carried out. The part of the string from its
// first relative move on is taken from the screen's turtle cache when it has
// been worked out before from the same turtle state, and worked out and kept
// otherwise; the screen ends up exactly as with interpretTurtle.
void drawTurtle(Screen& screen, std::string_view commands);
// The pieces joined into one command string (in a buffer of the cache).
void drawTurtle(Screen& screen, std::initializer_list<std::string_view> pieces);
// The same with a cache of the caller's.
void drawTurtle(Screen& screen, TurtleCache& cache, std::string_view commands);

// The string interpreted as it is read, without a cache.
void interpretTurtle(Screen& screen, std::string_view commands);

}  // namespace marevol
