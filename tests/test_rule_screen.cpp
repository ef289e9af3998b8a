// Rules of the screen service that only a particular picture shows.
#include <gtest/gtest.h>

#include "platform/screen.hpp"

namespace marevol {
namespace {

// The fill explores its runs first in, first out. Here the rows 8..15 already
// hold the paint colour from x 0 to 20; the pocket at x 0 above them (rows
// 0..7, walled off by the border box at x 1..2) is reached through row 8's
// run, which the breadth-first order reaches from below while x 21..24 of it
// still change. Taken in another order the run can be reached once it is all
// paint colour, and is then not explored: the pocket would stay unpainted.
TEST(RuleScreen, FillReachesAPocketThroughAPartlyPaintedRun) {
  Screen screen;
  screen.fillBox(1, 0, 2, 7, 2);     // border box
  screen.fillBox(20, 15, 0, 8, 1);   // already the paint colour
  screen.drawLine(25, 8, 25, 18, 2);  // border line
  screen.floodFill(3, 18, 1, 2);
  for (int y = 0; y <= 7; ++y) EXPECT_EQ(screen.pixelColour(0, y), 1) << "row " << y;
  int unpainted = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x) unpainted += screen.pixelColour(x, y) == 0;
  EXPECT_EQ(unpainted, 0);
}

}  // namespace
}  // namespace marevol
