// Turtle command strings drawn on the screen's pen (the graphics cursor).
#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>

#include "machine/screen.hpp"
#include "machine/turtle_cache.hpp"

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

// A string without an absolute move that the caller names by `key` (see
// TurtleKey): the pieces joined are its text. They are joined and worked out
// only when the key is new from the screen's turtle state; the screen ends up
// exactly as with drawTurtle of the joined text. A text with an absolute move
// is drawn by drawTurtle and not kept under the key.
void drawKeyedTurtle(Screen& screen, TurtleKey key, std::initializer_list<std::string_view> pieces);

// A whole number that a string written by the game holds as "-" and one to
// four digits (what appendWholeText writes for it); nothing otherwise. With
// such numbers, "BM" x "," y (x not negative) is a blank absolute move, which
// ends a number before it at its "B" and ends at the letter after it.
std::optional<int> fourDigitWhole(long double v);
// What the blank absolute move "BMx,y" does: the pen to (x, y), its
// remainders reset.
inline void blankMoveTo(Screen& screen, Point16 p) { screen.takePoint(p); }
// What the colour command "C" n does (one to four digits, followed by a letter or nothing).
inline void setTurtleColour(Screen& screen, std::int16_t n) { screen.setDrawingColour(screen.colourArgument(n)); }

// The string interpreted as it is read, without a cache.
void interpretTurtle(Screen& screen, std::string_view commands);

}  // namespace marevol
