// Rules of the screen service that only a particular picture shows.
#include <gtest/gtest.h>

#include "machine/screen.hpp"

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
  screen.fillBox(1, 0, 2, 7, 2);      // border box
  screen.fillBox(20, 15, 0, 8, 1);    // already the paint colour
  screen.drawLine(25, 8, 25, 18, 2);  // border line
  screen.floodFill(3, 18, 1, 2);
  for (int y = 0; y <= 7; ++y) EXPECT_EQ(screen.pixelColour(0, y), 1) << "row " << y;
  int unpainted = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x) unpainted += screen.pixelColour(x, y) == 0;
  EXPECT_EQ(unpainted, 0);
}

// A run's part left of the run it was found from is explored only when one
// of its pixels changed. Here row 15 already holds the paint colour from x 0
// to 25; the fill comes down the right of the border box (x 3..17, rows
// 0..14) and finds row 15's run, whose left part x 0..17 did not change: the
// pocket left of the box, x 0..2 above row 15, is never reached.
TEST(RuleScreen, FillDoesNotPassThroughAPaintedPart) {
  Screen screen;
  screen.fillBox(3, 0, 17, 14, 2);   // border box
  screen.fillBox(0, 15, 25, 16, 1);  // already the paint colour
  screen.floodFill(28, 6, 1, 2);
  int unpainted = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x) unpainted += screen.pixelColour(x, y) == 0;
  EXPECT_EQ(unpainted, 3 * 15);
  for (int y = 0; y <= 14; ++y)
    for (int x = 0; x <= 2; ++x) EXPECT_EQ(screen.pixelColour(x, y), 0) << x << "," << y;
  EXPECT_EQ(screen.pixelColour(18, 0), 1);
  EXPECT_EQ(screen.pixelColour(639, 199), 1);
}

}  // namespace
}  // namespace marevol
