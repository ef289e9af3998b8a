// The game's icon: the boat as the race draws it (red hull, white sail, on the
// water), cut out around the boat, shown at the picture's 4:3 pixel shape and
// scaled with nearest neighbour to a square. The installed desktop icons and
// the window's own icon are both this picture.
#pragma once

#include <vector>

#include "machine/screen.hpp"

namespace marevol {

// The smallest and largest icon side drawn.
inline constexpr int kBoatIconMinSize = 16, kBoatIconMaxSize = 1024;

// The icon as size x size colours, rows from the top. Empty when size is out
// of range.
std::vector<Rgb> drawBoatIcon(int size);

}  // namespace marevol
