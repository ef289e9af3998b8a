#include "display/boat_icon.hpp"

#include <algorithm>
#include <cstddef>
#include <string>

#include "display/boat.hpp"
#include "machine/turtle.hpp"

namespace marevol {

namespace {

constexpr int kWater = 9, kHull = 4, kSail = 15;
// The boat heading north with the sail a little out, as at the start of a race.
constexpr float kHeading = 0, kSailShape = 3;
// The pixel's height against its width in the 4:3 picture, as tenths.
constexpr int kTallTenths = 24;

}  // namespace

std::vector<Rgb> drawBoatIcon(int size) {
  if (size < kBoatIconMinSize || size > kBoatIconMaxSize) return {};
  Screen screen;
  screen.setGraphicsMode();
  screen.fillBox(0, 0, kScreenWidth - 1, kScreenHeight - 1, kWater);
  const std::string boat = "C" + std::to_string(kHull) + "BM320,100" + hullPath(kHeading) + "C" +
                           std::to_string(kSail) + "BE7" + sailPath(kHeading, kSailShape);
  drawTurtle(screen, boat);

  // The boat's bounds.
  int x0 = kScreenWidth, y0 = kScreenHeight, x1 = -1, y1 = -1;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (screen.pixelColour(x, y) != kWater) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  if (x1 < 0) return {};
  // A square around the boat in shown units (tenths of a pixel's width), with
  // a margin of a sixth on every side.
  const int shownW = (x1 - x0 + 1) * 10, shownH = (y1 - y0 + 1) * kTallTenths;
  const int side = std::max(shownW, shownH) * 4 / 3;
  const int left = (x0 + x1 + 1) * 5 - side / 2, top = (y0 + y1 + 1) * kTallTenths / 2 - side / 2;

  std::vector<Rgb> picture;
  picture.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  for (int oy = 0; oy < size; ++oy)
    for (int ox = 0; ox < size; ++ox) {
      const int sx = (left + (2 * ox + 1) * side / (2 * size)) / 10;
      const int sy = (top + (2 * oy + 1) * side / (2 * size)) / kTallTenths;
      int c = screen.pixelColour(sx, sy);
      if (c < 0) c = kWater;
      picture.push_back(kDisplayColours[static_cast<std::size_t>(screen.displayColour(c))]);
    }
  return picture;
}

}  // namespace marevol
