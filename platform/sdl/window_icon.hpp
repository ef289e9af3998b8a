// The window's own icon (the one the window manager shows in the title bar
// and the task switcher), made from a square picture of colours.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "machine/screen.hpp"

namespace marevol::sdl {

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using UniqueSurface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// A size x size RGB surface holding `picture` (rows from the top); null when
// the picture does not have size x size colours or SDL cannot make it.
UniqueSurface iconSurface(const std::vector<Rgb>& picture, int size);

// Gives the window the icon; an unusable picture leaves it without one.
void setWindowIcon(SDL_Window* window, const std::vector<Rgb>& picture, int size);

}  // namespace marevol::sdl
