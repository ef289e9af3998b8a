/*
 * Copies a square list of colours into an SDL surface, freed by its owner, and gives it to the
 * window as icon.
 */
#include "platform/sdl/window_icon.hpp"

#include <cstddef>
#include <cstdint>

namespace marevol::sdl {

UniqueSurface iconSurface(const std::vector<Rgb>& picture, int size) {
  // The sign is tested first: -1 as an unsigned size, squared, wraps to 1 and would match a
  // one-colour picture.
  if (size <= 0 || picture.size() != static_cast<std::size_t>(size) * static_cast<std::size_t>(size)) return nullptr;
  UniqueSurface surface(SDL_CreateRGBSurfaceWithFormat(0, size, size, 24, SDL_PIXELFORMAT_RGB24));
  if (!surface) return nullptr;
  const Rgb* from = picture.data();
  for (int y = 0; y < size; ++y) {
    // Rows are found by pitch, since SDL may pad them.
    auto* row = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
    for (int x = 0; x < size; ++x, ++from) *row++ = from->r, *row++ = from->g, *row++ = from->b;
  }
  return surface;
}

void setWindowIcon(SDL_Window* window, const std::vector<Rgb>& picture, int size) {
  const UniqueSurface surface = iconSurface(picture, size);
  // SDL keeps its own copy of the pixels.
  if (surface) SDL_SetWindowIcon(window, surface.get());
}

}  // namespace marevol::sdl
