// The wind indicator: one hand-drawn filled triangle per direction.
#pragma once

#include <array>

#include "machine/screen.hpp"

namespace marevol {

struct WindArrow {
  int ax, ay, bx, by, cx, cy;  // tip A, then B and C
  int fillX, fillY;
  int eraseFillX, eraseFillY;
};
extern const std::array<WindArrow, 8> kWindArrows;

void drawWindArrow(Screen& screen, long double dir);
void eraseWindArrow(Screen& screen, long double dir);

}  // namespace marevol
