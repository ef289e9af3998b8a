// The window's size when it opens, and its title: short key help, and what
// the game wants the player to know for a moment (a screenshot, a pause).
#pragma once

#include <string>

namespace marevol::sdl {

struct WindowSize {
  int w = 0, h = 0;
};

// The window for a desktop whose usable area is usableW x usableH. The 4:3
// picture gets the largest size of 4n x 3n (n a multiple of 10, at least
// 640 x 480) that fits with room for the window's frame; square pixels
// (noAspect) the largest whole factor of 640 x 200 that fits. A `scale` above
// 0 gives 640 x 480 (or 640 x 200) times that factor.
WindowSize openingWindowSize(int usableW, int usableH, bool noAspect, int scale);

enum class PauseState { Running, PauseKey, Background };

// "MAREVOL II - <key help>", or the pause, or `note` when it is not empty.
std::string windowTitle(PauseState pause, const std::string& note);

}  // namespace marevol::sdl
