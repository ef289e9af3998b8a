/*
 * Shows the wind arrow by tracing a triangle picked from a fixed table by direction, and removes
 * it by tracing the same triangle in colour 11.
 */
#include "display/wind_arrow.hpp"

#include "machine/numbers.hpp"

namespace marevol {

const std::array<WindArrow, 8> kWindArrows = {{
    {50, 25, 65, 45, 35, 45, 50, 30, 50, 30},  // 0 up
    {70, 30, 40, 45, 25, 34, 60, 34, 60, 34},  // 1 up-right
    {75, 35, 35, 42, 35, 28, 60, 35, 60, 35},  // 2 right
    {70, 40, 25, 33, 41, 23, 50, 30, 50, 30},  // 3 down-right
    {50, 45, 35, 25, 65, 25, 50, 30, 50, 30},  // 4 down
    {30, 40, 80, 35, 65, 22, 50, 30, 50, 30},  // 5 down-left
    {25, 35, 65, 28, 65, 42, 30, 35, 40, 35},  // 6 left
    {30, 30, 60, 45, 75, 34, 50, 35, 50, 35},  // 7 up-left
}};

namespace {

const WindArrow* arrowFor(long double dir) {
  // The negated range test also turns away NaN, and a fraction such as 2.5 gives null too; the
  // callers then draw nothing.
  if (!(dir >= 0 && dir <= 7) || dir != floorWhole(dir)) return nullptr;
  return &kWindArrows[static_cast<std::size_t>(dir)];
}

void traceArrow(Screen& screen, const WindArrow& a, int colour, int fillX, int fillY) {
  screen.drawLine(a.ax, a.ay, a.bx, a.by, colour);
  screen.drawLine(a.bx, a.by, a.cx, a.cy, colour);
  screen.drawLine(a.cx, a.cy, a.ax, a.ay, colour);
  // The fill stops at the outline's own colour, so the three sides must be closed first and the
  // start point must lie inside them.
  screen.floodFill(fillX, fillY, colour, colour);
}

}  // namespace

void drawWindArrow(Screen& screen, long double dir) {
  if (const WindArrow* a = arrowFor(dir)) traceArrow(screen, *a, 4, a->fillX, a->fillY);
}

void eraseWindArrow(Screen& screen, long double dir) {
  // Only direction 6 erases from a different point, (40, 35) instead of (30, 35).
  if (const WindArrow* a = arrowFor(dir)) traceArrow(screen, *a, 11, a->eraseFillX, a->eraseFillY);
}

}  // namespace marevol
