/*
 * Tests the Screen class by drawing on it and reading back its raw pixel array, cursors, colours
 * and turtle state. GoogleTest builds a new fixture for each test, so a test starts from a fresh
 * Screen and shares nothing with the others. Line and fill results are compared with independent
 * models: referenceLine gives the pixel set of an on-screen line in closed form, and referenceFill
 * floods a copy of the pixels breadth first. Random patterns come from a fixed-seed generator, and
 * text output is checked both as glyph pixels in 8x8 cells and as the events an echo object
 * receives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "machine/fatal.hpp"
#include "machine/font.hpp"
#include "machine/screen.hpp"

namespace marevol {
namespace {

using PixelSet = std::set<std::pair<int, int>>;

// Reads the array directly, row after row, so the expected values don't depend on the rounding and
// wrapping that pixelColour applies. There is no bounds check: x and y must lie on the screen.
int at(const Screen& s, int x, int y) { return s.pixels()[y * kScreenWidth + x]; }

// Every pixel that does not hold colour number 0.
PixelSet litPixels(const Screen& s) {
  // A set compares regardless of drawing order and of pixels written twice. Because colour 0
  // counts as unlit, a test using this must draw in another colour.
  PixelSet out;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (at(s, x, y) != 0) out.insert({x, y});
  return out;
}

int countColour(const Screen& s, int colour) {
  int n = 0;
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) n += s.pixels()[i] == colour;
  return n;
}

// The raster rule in its closed form, for end points on the screen.
PixelSet referenceLine(int x0, int y0, int x1, int y1) {
  // Walking from left to right whichever end was given makes a line and its reverse give the same
  // set. Both coordinates are swapped together, so the slope keeps its sign.
  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int dx = x1 - x0;
  const int s = y1 >= y0 ? 1 : -1;
  const int a = std::abs(y1 - y0);
  PixelSet out;
  // Vertical lines and single points are handled first because the shallow formula divides by dx.
  // With a equal to 0 the loop still inserts one pixel, so a line of zero length is a point.
  if (dx == 0) {
    for (int j = 0; j <= a; ++j) out.insert({x0, y0 + s * j});
  } else if (a < dx) {
    // The offset is floor(i * a / dx + 3/4) in whole numbers, so y steps on once the true line is
    // a quarter pixel past a row. For (0,0)-(4,1), i = 1 gives (4 + 12) / 16 = 1, so the step
    // already comes at the second pixel.
    for (int i = 0; i <= dx; ++i) out.insert({x0 + i, y0 + s * ((4 * i * a + 3 * dx) / (4 * dx))});
  } else {
    // The same rule with the axes exchanged. It also takes the 45-degree case, where a equals dx
    // and the offset comes out as exactly j; a is at least dx here and so can't be zero.
    for (int j = 0; j <= a; ++j) out.insert({x0 + (4 * j * dx + 3 * a) / (4 * a), y0 + s * j});
  }
  return out;
}

// Small deterministic generator for the pattern tests.
struct Lcg {
  // Holds the whole generator state, so the same starting value gives the same sequence of next()
  // results.
  std::uint32_t state;
  std::uint32_t next() {
    // Unsigned arithmetic wraps modulo 2^32, which is well defined and is what the generator
    // relies on; a signed type would overflow.
    state = state * 1664525u + 1013904223u;
    // The low bits of a generator with a power-of-two modulus repeat after short periods, so the
    // lowest eight are dropped before below() takes a remainder.
    return state >> 8;
  }
  // Gives 0 to n - 1. n must be positive, since zero would divide by zero.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};

class ScreenModelTest : public ::testing::Test {
 protected:
  Screen screen;
};

// ---------------------------------------------------------------- pixels ---

TEST_F(ScreenModelTest, PixelColourOffScreenIsMinusOne) {
  // The screen is filled with 7 first, so a coordinate wrongly clamped to an edge would read 7
  // rather than -1.
  screen.fillBox(0, 0, 639, 199, 7);
  // The fractional entries go off the screen only by rounding: -0.6 becomes -1, while 639.5 and
  // 199.5 are halves that go to the even numbers 640 and 200.
  const std::vector<std::pair<long double, long double>> off = {{-1, 0},    {640, 0},    {0, -1},     {0, 200},
                                                                {-0.6L, 0}, {639.5L, 0}, {0, 199.5L}, {1000, 1000}};
  for (auto [x, y] : off) EXPECT_EQ(screen.pixelColour(x, y), -1) << x << "," << y;
}

TEST_F(ScreenModelTest, PixelColourReadsStoredNumberAtCorners) {
  screen.fillBox(0, 0, 0, 0, 3);
  screen.fillBox(639, 199, 639, 199, 12);
  EXPECT_EQ(screen.pixelColour(0, 0), 3);
  EXPECT_EQ(screen.pixelColour(639, 199), 12);
  EXPECT_EQ(screen.pixelColour(1, 0), 0);
}

TEST_F(ScreenModelTest, PixelColourRoundsHalvesToEvenAndWraps16Bits) {
  // Storing x + 1 keeps pixel 0 distinct from the untouched background, so each result names the
  // pixel that was read.
  for (int x = 0; x < 6; ++x) screen.fillBox(x, 0, x, 0, x + 1);  // pixel x holds x + 1
  // Rounding comes before the 16-bit wrap. 131072 + 4.5 rounds to 131076, and taking off 2 * 65536
  // leaves pixel 4, which holds 5. A half goes to the even neighbour, so 1.5 and 2.5 both read
  // pixel 2.
  struct Case {
    long double x;
    int pixel;
  } cases[] = {{0.5L, 0},  {1.5L, 2}, {2.5L, 2},         {-0.5L, 0},         {0.49L, 0},
               {0.51L, 1}, {3.5L, 4}, {65536.0L + 5, 5}, {-65536.0L + 1, 1}, {131072.0L + 4.5L, 4}};
  for (const Case& c : cases) EXPECT_EQ(screen.pixelColour(c.x, 0), c.pixel + 1) << static_cast<double>(c.x);
}

TEST_F(ScreenModelTest, PixelColourLeavesCursorAndTurtleAlone) {
  // Gives the cursor a known place first. The remainders are set after the line because drawing a
  // line resets them to 128.
  screen.drawLine(1, 2, 3, 4, 15);
  screen.turtle().rx = 7;
  screen.turtle().ry = 9;
  (void)screen.pixelColour(100, 100);
  EXPECT_EQ(screen.cursor(), (Point16{3, 4}));
  EXPECT_EQ(screen.turtle().rx, 7);
  EXPECT_EQ(screen.turtle().ry, 9);
}

// ----------------------------------------------------------------- lines ---

TEST_F(ScreenModelTest, LineQuarterPixelRuleAndReverse) {
  // The step to row 1 comes at x = 1, where the true line is only a quarter pixel down; rounding
  // to the nearest row would put it later. The reversed line must give the same pixels, although
  // its cursor ends at the other end.
  const PixelSet expected = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}};
  screen.drawLine(0, 0, 4, 1, 15);
  EXPECT_EQ(litPixels(screen), expected);
  screen.clearScreen();
  screen.drawLine(4, 1, 0, 0, 15);
  EXPECT_EQ(litPixels(screen), expected);
  EXPECT_EQ(screen.cursor(), (Point16{0, 0}));
}

// The clipped end point serves the drawing alone. The cursor takes the requested end, so a
// following drawLineTo would start from y = 200 and not from the last visible row.
TEST_F(ScreenModelTest, VerticalLineOverBottomEdgeIsClippedCursorNot) {
  screen.drawLine(110, 0, 110, 200, 15);
  PixelSet expected;
  for (int y = 0; y <= 199; ++y) expected.insert({110, y});
  EXPECT_EQ(litPixels(screen), expected);
  EXPECT_EQ(screen.cursorX(), 110);
  EXPECT_EQ(screen.cursorY(), 200);
}

TEST_F(ScreenModelTest, LinesMatchClosedFormOfRasterRule) {
  struct Case {
    int x0, y0, x1, y1;
  };
  // The fixed cases cover a single point, axis-parallel lines, exact diagonals, steep and shallow
  // slopes and both screen diagonals. The random ones stay inside the screen because referenceLine
  // doesn't clip.
  std::vector<Case> cases = {{5, 5, 5, 5},     {5, 5, 15, 5},      {5, 5, 5, 15},     {5, 15, 5, 5},
                             {0, 0, 10, 10},   {10, 0, 0, 10},     {0, 0, 3, 10},     {0, 10, 3, 0},
                             {0, 0, 639, 199}, {639, 0, 0, 199},   {20, 20, 21, 100}, {20, 100, 300, 99},
                             {7, 3, 2, 180},   {300, 50, 301, 51}, {0, 199, 639, 198}};
  Lcg rng{12345};
  for (int i = 0; i < 200; ++i) cases.push_back({rng.below(640), rng.below(200), rng.below(640), rng.below(200)});
  for (const Case& c : cases) {
    screen.clearScreen();
    screen.drawLine(c.x0, c.y0, c.x1, c.y1, 15);
    EXPECT_EQ(litPixels(screen), referenceLine(c.x0, c.y0, c.x1, c.y1))
        << "(" << c.x0 << "," << c.y0 << ")-(" << c.x1 << "," << c.y1 << ")";
  }
}

// Horizontal, vertical and 45-degree lines of every short length in every
// direction, from points on the screen's edges, and a few long ones: each
// sets exactly the pixels of the rule, however its walk is split into groups.
TEST_F(ScreenModelTest, StraightAndDiagonalLinesOfEveryLength) {
  const std::pair<int, int> directions[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  // n counts pixels, not steps, so the end point lies n - 1 away from the start and n = 1 is a
  // single point.
  std::vector<int> lengths;  // pixels along the line's long axis
  for (int n = 1; n <= 20; ++n) lengths.push_back(n);
  for (int n : {63, 64, 65, 199, 200}) lengths.push_back(n);
  for (const auto& [sx, sy] : directions) {
    for (const int n : lengths) {
      // The reference holds only for end points on the screen, so a line with a vertical part may
      // have no more pixels than the screen has rows.
      if (sy != 0 && n > kScreenHeight) continue;
      // Start on the edge the line leaves from, so that it ends on the opposite side's pixels.
      const int x0 = sx > 0 ? 0 : sx < 0 ? 639 : 300;
      const int y0 = sy > 0 ? 0 : sy < 0 ? 199 : 100;
      const int x1 = x0 + sx * (n - 1), y1 = y0 + sy * (n - 1);
      screen.clearScreen();
      screen.drawLine(x0, y0, x1, y1, 15);
      EXPECT_EQ(litPixels(screen), referenceLine(x0, y0, x1, y1))
          << "(" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ")";
    }
  }
}

TEST_F(ScreenModelTest, LineWhollyOffScreenDrawsNothingButMovesCursor) {
  // The last two cases overlap the screen's range on both axes, so comparing end points with the
  // edges can't reject them. The first has x + y = -5 along its length, while the screen starts at
  // 0; the second has x + y = 840, while the lower right corner reaches only 639 + 199 = 838.
  struct Case {
    int x0, y0, x1, y1;
  } cases[] = {
      {10, -5, 100, -20},   // above
      {-50, 10, -1, 190},   // left
      {640, 0, 900, 199},   // right
      {0, 200, 639, 300},   // below
      {-10, 5, 5, -10},     // crosses the corner region without touching the screen
      {650, 190, 630, 210}  // the same at the lower right corner
  };
  for (const Case& c : cases) {
    screen.clearScreen();
    screen.drawLine(c.x0, c.y0, c.x1, c.y1, 15);
    EXPECT_TRUE(litPixels(screen).empty()) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    EXPECT_EQ(screen.cursor(), (Point16{static_cast<std::int16_t>(c.x1), static_cast<std::int16_t>(c.y1)}));
  }
}

// A clipped line sets exactly the pixels of the line between its clipped end
// points; the clipped coordinate takes the share of the remainder rounded with
// halves away from zero.
TEST_F(ScreenModelTest, ClippedLineEqualsLineBetweenClippedEnds) {
  // Moving an end to an edge shifts the other coordinate by its proportional share. From (-10,0)
  // to (10,5) the end moves 10 of 20 columns, a share of 10 * 5 / 20 = 2.5, which rounds to 3.
  // With the slope reversed the share is -2.5, rounded to -3, so y goes from 5 to 2.
  struct Case {
    const char* what;
    int x0, y0, x1, y1;      // as drawn
    int cx0, cy0, cx1, cy1;  // after clipping
  } cases[] = {
      {"left, share +2.5 rounds to 3", -10, 0, 10, 5, 0, 3, 10, 5},
      {"left, share -2.5 rounds to -3", -10, 5, 10, 0, 0, 2, 10, 0},
      {"left, reversed order", 10, 5, -10, 0, 10, 5, 0, 3},
      {"right", 630, 0, 650, 5, 630, 0, 639, 2},
      {"above, share 2.5 of x", 0, -1, 5, 1, 3, 0, 5, 1},
      {"below", 0, 195, 5, 205, 0, 195, 2, 199},
      {"whole part of a steep quotient", -3, 0, 2, 17, 0, 10, 2, 17},
      {"both ends outside, opposite sides", -20, 50, 700, 60, 0, 50, 639, 59},
      {"left then above", -10, -10, 20, 20, 0, 0, 20, 20},
      // Beyond two edges: the right edge is taken before the top one.
      {"right before above", 624, 9, 649, -15, 624, 9, 634, 0},
      // Both ends outside: the first end point is moved first; moving the
      // second first would leave nothing (it would land at (640, 0)).
      {"first end first", 656, 5, 617, -7, 639, 0, 639, 0},
  };
  // The edge order shows in the pixels. For (624,9)-(649,-15), the right edge moves the end by 10
  // of 25 columns and 9.6, rounded to 10, rows to (639,-5); the top edge then takes 5 * 15 / 14,
  // rounded to 5, giving x = 634. Taking the top first would move x by 15 * 25 / 24, rounded to
  // 16, and end at 633.
  for (const Case& c : cases) {
    screen.clearScreen();
    screen.drawLine(c.x0, c.y0, c.x1, c.y1, 15);
    EXPECT_EQ(litPixels(screen), referenceLine(c.cx0, c.cy0, c.cx1, c.cy1)) << c.what;
  }
}

TEST_F(ScreenModelTest, HugeAndWrappedCoordinatesAreKeptIn16Bits) {
  // Both x values wrap to 5 before anything is clipped; without the wrap the line would lie wholly
  // right of the screen.
  screen.drawLine(65536.0L + 5, 0, 65536.0L + 5, 10, 15);
  PixelSet expected;
  for (int y = 0; y <= 10; ++y) expected.insert({5, y});
  EXPECT_EQ(litPixels(screen), expected);
  EXPECT_EQ(screen.cursorX(), 5);

  // 40000 doesn't fit a signed 16-bit number, so 65536 is taken off to give -25536; -40000 wraps
  // the other way to 25536.
  screen.takePoint(40000, -40000);
  EXPECT_EQ(screen.cursor(), (Point16{-25536, 25536}));
  screen.takePoint(2.5L, -2.5L);
  EXPECT_EQ(screen.cursor(), (Point16{2, -2}));
  screen.takePoint(1e30L, -1e30L);  // multiples of 65536
  EXPECT_EQ(screen.cursor(), (Point16{0, 0}));

  // A line between extreme 16-bit points clips without overflow.
  screen.clearScreen();
  // The coordinate differences are 65535, too large for a signed 16-bit number, so clipping needs
  // wider arithmetic. The line has x equal to y throughout, hence the visible part from (0,0) to
  // (199,199).
  screen.drawLine(-32768, -32768, 32767, 32767, 15);
  EXPECT_EQ(litPixels(screen), referenceLine(0, 0, 199, 199));
}

TEST_F(ScreenModelTest, DrawLineToStartsAtCursor) {
  screen.takePoint(10, 10);
  screen.drawLineTo(20, 10, 15);
  EXPECT_EQ(litPixels(screen), referenceLine(10, 10, 20, 10));
  EXPECT_EQ(screen.cursor(), (Point16{20, 10}));
}

TEST_F(ScreenModelTest, BoxOutlineIncludesCornersAndClips) {
  // The corners are given right to left. The cursor must end on the second corner as passed,
  // (10,15), not on a sorted one.
  screen.drawBox(20, 10, 10, 15, 15);
  PixelSet expected;
  for (int x = 10; x <= 20; ++x) expected.insert({x, 10}), expected.insert({x, 15});
  for (int y = 10; y <= 15; ++y) expected.insert({10, y}), expected.insert({20, y});
  EXPECT_EQ(litPixels(screen), expected);
  EXPECT_EQ(screen.cursor(), (Point16{10, 15}));

  screen.clearScreen();
  // The top side at y = -5 and the right side at x = 700 are off the screen. The sides must be
  // clipped one by one: clamping the box's corners first would draw false sides along the screen
  // edges.
  screen.drawBox(630, -5, 700, 5, 15);  // only the left side and the bottom side show
  expected.clear();
  for (int y = 0; y <= 5; ++y) expected.insert({630, y});
  for (int x = 630; x <= 639; ++x) expected.insert({x, 5});
  EXPECT_EQ(litPixels(screen), expected);
}

// ----------------------------------------------------------------- boxes ---

TEST_F(ScreenModelTest, FillBoxClampsAndOrdersCorners) {
  // A box wholly outside has to be dropped before clamping. Clamping x from 650..700 would
  // otherwise give 639..639 and paint a column at the edge.
  struct Case {
    const char* what;
    int x0, y0, x1, y1;
    bool drawn;
    // Inclusive bounds after sorting and clamping. They are left at zero and not read when drawn
    // is false.
    int xl, yl, xh, yh;  // the pixels set when drawn
  } cases[] = {
      {"wholly right of the screen", 700, 10, 650, 20, false, 0, 0, 0, 0},
      {"wholly above", 10, -10, 20, -1, false, 0, 0, 0, 0},
      {"wholly below", 10, 200, 20, 250, false, 0, 0, 0, 0},
      {"wholly left", -10, 10, -1, 20, false, 0, 0, 0, 0},
      {"over the right edge", 630, 10, 700, 20, true, 630, 10, 639, 20},
      {"corners in any order", 30, 40, 20, 35, true, 20, 35, 30, 40},
      {"one pixel", 5, 6, 5, 6, true, 5, 6, 5, 6},
      {"one column", 7, 1, 7, 9, true, 7, 1, 7, 9},
      {"over the upper left corner", -5, -5, 3, 2, true, 0, 0, 3, 2},
      {"beyond every edge", -1000, -1000, 1000, 1000, true, 0, 0, 639, 199},
  };
  for (const Case& c : cases) {
    screen.clearScreen();
    screen.fillBox(c.x0, c.y0, c.x1, c.y1, 6);
    PixelSet expected;
    if (c.drawn)
      for (int y = c.yl; y <= c.yh; ++y)
        for (int x = c.xl; x <= c.xh; ++x) expected.insert({x, y});
    EXPECT_EQ(litPixels(screen), expected) << c.what;
    // The cursor takes the second corner as passed, even when nothing was drawn or the corner lies
    // off the screen.
    EXPECT_EQ(screen.cursor(), (Point16{static_cast<std::int16_t>(c.x1), static_cast<std::int16_t>(c.y1)})) << c.what;
  }
}

TEST_F(ScreenModelTest, FillBoxRelativeAndFromCursor) {
  // The second pair is an offset from the first corner: (10 + 5, 10 - 3) is (15, 7), so a negative
  // offset extends the box upwards.
  screen.fillBoxRelative(10, 10, 5, -3, 6);
  PixelSet expected;
  for (int y = 7; y <= 10; ++y)
    for (int x = 10; x <= 15; ++x) expected.insert({x, y});
  EXPECT_EQ(litPixels(screen), expected);
  EXPECT_EQ(screen.cursor(), (Point16{15, 7}));

  screen.clearScreen();
  screen.takePoint(100, 50);
  // The cursor at (100,50) is one corner and (98,52) the other, so here too the corners need
  // sorting before the rows are filled.
  screen.fillBoxFromCursor(98, 52, 6);
  expected.clear();
  for (int y = 50; y <= 52; ++y)
    for (int x = 98; x <= 100; ++x) expected.insert({x, y});
  EXPECT_EQ(litPixels(screen), expected);
  EXPECT_EQ(screen.cursor(), (Point16{98, 52}));

  // The relative corner is added in 16-bit arithmetic.
  screen.fillBoxRelative(32767, 0, 2, 0, 6);
  // 32767 + 2 is 32769, which wraps to -32767.
  EXPECT_EQ(screen.cursor(), (Point16{-32767, 0}));
}

// Every width a row can have, at the left edge, inside and at the right edge:
// exactly the box's pixels change, whatever stores write them.
TEST_F(ScreenModelTest, FillBoxRowsOfEveryWidthSetExactlyTheBox) {
  for (int width = 1; width <= kScreenWidth; ++width) {
    for (int left : {0, 3, kScreenWidth - width}) {
      // The start at x = 3 has no room for widths above 637, so those combinations are skipped;
      // the other two starts fit every width.
      if (left + width > kScreenWidth) continue;
      // Repainting with 1 before each box removes the previous one and gives a background that is
      // neither 0 nor the box colour, so stray writes of either kind show up.
      screen.fillBox(0, 0, 639, 199, 1);
      screen.fillBox(left, 5, left + width - 1, 7, 12);
      // Rows 4 and 8 are scanned as well, to catch writes above or below the box. Mismatches are
      // counted and asserted once, so a failure gives one message instead of thousands.
      int wrong = 0;
      for (int y = 4; y <= 8; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
          const bool inside = y >= 5 && y <= 7 && x >= left && x < left + width;
          wrong += at(screen, x, y) != (inside ? 12 : 1);
        }
      ASSERT_EQ(wrong, 0) << "width " << width << " from x " << left;
    }
  }
}

// The whole-number forms draw, move the cursor, reset the remainders and set the
// drawing colour exactly as the number forms do with the same numbers.
TEST_F(ScreenModelTest, WholeNumberFormsMatchNumberForms) {
  // x1 and y1 are an end point for most operations but an offset for fillBoxRelative. The values
  // are 16-bit, so both forms receive exactly the same numbers and any difference comes from the
  // form itself.
  struct Case {
    const char* what;
    std::int16_t x0, y0, x1, y1, colour;
  } cases[] = {
      {"inside", 20, 30, 45, 36, 4},
      {"corners reversed", 45, 36, 20, 30, 9},
      {"over the edges", -40, 190, 700, 230, 14},
      {"wholly off", 650, -20, 900, -5, 2},
      {"colour -1 is the foreground", 1, 1, 9, 9, -1},
      {"colour above 15", 5, 5, 6, 60, 300},
      {"negative colour", 5, 5, 60, 6, -2},
      {"the 16-bit ends", 32767, -32768, -32768, 32767, 7},
  };
  using Op = std::function<void(Screen&, const Case&, bool whole)>;
  // Each entry makes the same call in either form. Passing Point16 values selects the whole-number
  // overload, and passing separate coordinates the number one.
  const std::vector<std::pair<const char*, Op>> ops = {
      {"drawLine",
       [](Screen& s, const Case& c, bool whole) {
         if (whole)
           s.drawLine(Point16{c.x0, c.y0}, Point16{c.x1, c.y1}, c.colour);
         else
           s.drawLine(c.x0, c.y0, c.x1, c.y1, c.colour);
       }},
      {"fillBox",
       [](Screen& s, const Case& c, bool whole) {
         if (whole)
           s.fillBox(Point16{c.x0, c.y0}, Point16{c.x1, c.y1}, c.colour);
         else
           s.fillBox(c.x0, c.y0, c.x1, c.y1, c.colour);
       }},
      {"fillBoxRelative (second corner as an offset)",
       [](Screen& s, const Case& c, bool whole) {
         if (whole)
           s.fillBoxRelative(Point16{c.x0, c.y0}, c.x1, c.y1, c.colour);
         else
           s.fillBoxRelative(c.x0, c.y0, c.x1, c.y1, c.colour);
       }},
      {"fillBoxFromCursor (first corner as the cursor)",
       [](Screen& s, const Case& c, bool whole) {
         // Sets the starting corner alike for both forms; it also resets the remainders, as the
         // operation itself must.
         s.takePoint(Point16{c.x0, c.y0});
         if (whole)
           s.fillBoxFromCursor(Point16{c.x1, c.y1}, c.colour);
         else
           s.fillBoxFromCursor(c.x1, c.y1, c.colour);
       }},
  };
  for (const auto& [name, op] : ops) {
    for (const Case& c : cases) {
      Screen numbers, whole;
      // Both screens start from the same state, chosen to differ from the results. Foreground 13
      // reveals how colour -1 is resolved, the box of 3 shows what is overwritten, and remainders
      // 7 and 9 make the reset to 128 visible.
      for (Screen* s : {&numbers, &whole}) {
        s->setColours(13, std::nullopt);
        s->fillBox(100, 50, 200, 150, 3);
        s->turtle().rx = 7;
        s->turtle().ry = 9;
      }
      op(numbers, c, false);
      op(whole, c, true);
      const bool samePixels =
          std::equal(numbers.pixels(), numbers.pixels() + kScreenWidth * kScreenHeight, whole.pixels());
      EXPECT_TRUE(samePixels) << name << ", " << c.what;
      EXPECT_EQ(whole.cursor(), numbers.cursor()) << name << ", " << c.what;
      EXPECT_EQ(whole.turtle().rx, 128) << name << ", " << c.what;
      EXPECT_EQ(whole.turtle().ry, 128) << name << ", " << c.what;
      EXPECT_EQ(whole.drawingColour(), numbers.drawingColour()) << name << ", " << c.what;
    }
  }
}

// ---------------------------------------------------------------- colours ---

TEST_F(ScreenModelTest, ColourArgumentRule) {
  screen.setColours(12, std::nullopt);
  // The table fits these steps: round halves to even, wrap to 16 bits, take -1 as the foreground,
  // otherwise keep the low eight bits and turn anything above 15 into 15. So 257 gives 1, -2 gives
  // 254 and then 15, and 65535 wraps to -1 and gives the foreground 12.
  struct Case {
    long double arg;
    int colour;
  } cases[] = {{0, 0},    {9, 9},    {15, 15}, {16, 15},  {-2, 15},  {256, 0},    {257, 1},    {255, 15},
               {-256, 0}, {-255, 1}, {-1, 12}, {4.5L, 4}, {5.5L, 6}, {-1.4L, 12}, {65535, 12}, {65536 + 3, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(screen.colourArgument(c.arg), c.colour) << static_cast<double>(c.arg);
    // A line of one point passes the same argument through a real drawing call, so the pixel and
    // the stored drawing colour are checked against the rule as well.
    screen.drawLine(50, 50, 50, 50, c.arg);
    EXPECT_EQ(screen.pixelColour(50, 50), c.colour) << static_cast<double>(c.arg);
    EXPECT_EQ(screen.drawingColour(), c.colour) << static_cast<double>(c.arg);
  }
}

TEST_F(ScreenModelTest, EveryDrawingOperationSetsDrawingColour) {
  const std::vector<std::pair<const char*, std::function<void(Screen&)>>> ops = {
      {"drawLine", [](Screen& s) { s.drawLine(0, 0, 1, 1, 16); }},
      {"drawLineTo", [](Screen& s) { s.drawLineTo(1, 1, 16); }},
      {"drawBox", [](Screen& s) { s.drawBox(0, 0, 1, 1, 16); }},
      {"fillBox", [](Screen& s) { s.fillBox(0, 0, 1, 1, 16); }},
      {"fillBoxRelative", [](Screen& s) { s.fillBoxRelative(0, 0, 1, 1, 16); }},
      {"fillBoxFromCursor", [](Screen& s) { s.fillBoxFromCursor(1, 1, 16); }},
      {"floodFill", [](Screen& s) { s.floodFill(300, 100, 16, 14); }},
  };
  // Starting from 3 shows that the operation stored a colour. Argument 16 must come back as 15, so
  // it is the resolved colour that is kept and not the raw argument.
  for (const auto& [name, op] : ops) {
    screen.setDrawingColour(3);
    op(screen);
    EXPECT_EQ(screen.drawingColour(), 15) << name;
  }
}

TEST_F(ScreenModelTest, SetColoursAndClearScreen) {
  screen.fillBox(0, 0, 100, 100, 5);
  screen.setDrawingColour(7);
  screen.setColours(12, 11);
  EXPECT_EQ(screen.foregroundColour(), 12);
  EXPECT_EQ(screen.paletteEntry0(), 11);
  EXPECT_EQ(screen.drawingColour(), 7);      // neither argument changes the drawing colour
  EXPECT_EQ(screen.pixelColour(50, 50), 5);  // nor any pixel

  screen.clearScreen();
  EXPECT_EQ(countColour(screen, 0), kScreenWidth * kScreenHeight);
  EXPECT_EQ(screen.pixelColour(50, 50), 0);
  // The pixels hold number 0 and the palette entry maps it to 11 on display. Changing the
  // background therefore rewrites no pixel.
  EXPECT_EQ(screen.displayColour(0), 11);  // the cleared screen shows light cyan
  EXPECT_EQ(screen.displayColour(5), 5);
  EXPECT_EQ(screen.drawingColour(), 12);
  EXPECT_EQ(screen.foregroundColour(), 12);
  EXPECT_EQ(screen.paletteEntry0(), 11);

  screen.setColours(std::nullopt, 3);  // an omitted argument keeps its value
  EXPECT_EQ(screen.foregroundColour(), 12);
  EXPECT_EQ(screen.paletteEntry0(), 3);
  screen.setColours(0, std::nullopt);
  EXPECT_EQ(screen.foregroundColour(), 0);
  EXPECT_EQ(screen.paletteEntry0(), 3);
}

TEST_F(ScreenModelTest, SetColoursOutOfRangeIsIllegalFunctionCall) {
  // Range checks apply after rounding: 15.5 goes to 16 and is refused, and -0.6 goes to -1, while
  // 15.4 and -0.5 round to 15 and 0 and pass. Not a number is refused too. In contrast to
  // colourArgument, -1 has no special meaning here.
  struct Case {
    std::optional<long double> fg, bg;
  } cases[] = {{16, std::nullopt},
               {-1, std::nullopt},
               {std::nullopt, 16},
               {std::nullopt, -1},
               {15.5L, 0},
               {-0.6L, 0},
               {3, 99},
               {99, 3},
               {std::numeric_limits<long double>::quiet_NaN(), 0}};
  for (const Case& c : cases) {
    // A new screen with known colours for each case. The pair {3, 99} has a valid first value, so
    // both arguments must be checked before either is stored.
    Screen s;
    s.setColours(4, 2);
    try {
      s.setColours(c.fg, c.bg);
      // Reached only when no exception was thrown. The -99 merely stands for an omitted argument
      // in the message.
      ADD_FAILURE() << "no failure for " << static_cast<double>(c.fg.value_or(-99)) << ","
                    << static_cast<double>(c.bg.value_or(-99));
    } catch (const FatalError& e) {
      EXPECT_STREQ(e.what(), kIllegalFunctionCall);
    }
    EXPECT_EQ(s.foregroundColour(), 4);  // nothing taken from a refused call
    EXPECT_EQ(s.paletteEntry0(), 2);
  }
  // The boundaries themselves are accepted (after rounding halves to even).
  screen.setColours(15.4L, -0.5L);
  EXPECT_EQ(screen.foregroundColour(), 15);
  EXPECT_EQ(screen.paletteEntry0(), 0);
}

// ------------------------------------------------------------------- state ---

TEST_F(ScreenModelTest, SetGraphicsModeResetsEverything) {
  // Every value checked below is first moved away from its default, so the reset can't pass by
  // leaving things as they were. Unlike clearScreen, setting the mode also puts the palette entry
  // back to 0 and the foreground to 15.
  screen.setColours(3, 4);
  screen.fillBox(0, 0, 639, 199, 9);
  screen.locateText(10, 10);
  screen.takePoint(5, 5);
  screen.turtle() = TurtleState{1, 2, true, 0.5f, 0.25f, 0.125f, 7};
  screen.setGraphicsMode();
  EXPECT_EQ(countColour(screen, 0), kScreenWidth * kScreenHeight);
  EXPECT_EQ(screen.paletteEntry0(), 0);
  EXPECT_EQ(screen.foregroundColour(), 15);
  EXPECT_EQ(screen.drawingColour(), 15);
  EXPECT_EQ(screen.textRow(), 1);
  EXPECT_EQ(screen.textColumn(), 1);
  // The cursor goes to the middle of the 640 by 200 screen, not to the origin.
  EXPECT_EQ(screen.cursor(), (Point16{320, 100}));
  const TurtleState& t = screen.turtle();
  EXPECT_EQ(t.rx, 128);
  EXPECT_EQ(t.ry, 128);
  EXPECT_FALSE(t.turned);
  EXPECT_EQ(t.c, 1.0f);
  EXPECT_EQ(t.kx, 0.0f);
  EXPECT_EQ(t.ky, 0.0f);
  EXPECT_EQ(t.scale, 0);
}

TEST_F(ScreenModelTest, ClearScreenResetsCursorTextAndTurtle) {
  // The text cursor, graphics cursor and turtle are all displaced first, since clearing has to
  // restore each of them and not just the pixels.
  screen.locateText(10, 10);
  screen.takePoint(5, 5);
  screen.turtle() = TurtleState{1, 2, true, 0.5f, 0.25f, 0.125f, 7};
  screen.clearScreen();
  EXPECT_EQ(screen.textRow(), 1);
  EXPECT_EQ(screen.textColumn(), 1);
  EXPECT_EQ(screen.cursor(), (Point16{320, 100}));
  EXPECT_FALSE(screen.turtle().turned);
  EXPECT_EQ(screen.turtle().scale, 0);
  EXPECT_EQ(screen.turtle().rx, 128);
  EXPECT_EQ(screen.turtle().c, 1.0f);
}

TEST_F(ScreenModelTest, EveryPointTakingOperationSetsRemaindersToOneHalf) {
  const std::vector<std::tuple<const char*, std::function<void(Screen&)>, Point16>> ops = {
      {"takePoint", [](Screen& s) { s.takePoint(11, 12); }, {11, 12}},
      {"drawLine", [](Screen& s) { s.drawLine(1, 2, 11, 12, 15); }, {11, 12}},
      {"drawLineTo", [](Screen& s) { s.drawLineTo(11, 12, 15); }, {11, 12}},
      {"drawBox", [](Screen& s) { s.drawBox(1, 2, 11, 12, 15); }, {11, 12}},
      {"fillBox", [](Screen& s) { s.fillBox(1, 2, 11, 12, 15); }, {11, 12}},
      {"fillBoxRelative", [](Screen& s) { s.fillBoxRelative(1, 2, 10, 10, 15); }, {11, 12}},
      {"fillBoxFromCursor", [](Screen& s) { s.fillBoxFromCursor(11, 12, 15); }, {11, 12}},
      {"floodFill", [](Screen& s) { s.floodFill(11, 12, 4, 15); }, {11, 12}},
      {"floodFill off screen", [](Screen& s) { s.floodFill(-11, 1200, 4, 15); }, {-11, 1200}},
  };
  // The operations run in sequence on one screen, so by the first floodFill its seed already holds
  // the border colour 15 from the boxes. That call paints nothing, and the off-screen one can't
  // paint either, yet both must still move the cursor and reset the remainders.
  for (const auto& [name, op, cursor] : ops) {
    screen.turtle().rx = 3;
    screen.turtle().ry = 250;
    screen.turtle().turned = true;
    op(screen);
    EXPECT_EQ(screen.turtle().rx, 128) << name;
    EXPECT_EQ(screen.turtle().ry, 128) << name;
    EXPECT_TRUE(screen.turtle().turned) << name;  // only the remainders are touched
    EXPECT_EQ(screen.cursor(), cursor) << name;
  }
}

// ------------------------------------------------------------- flood fill ---

TEST_F(ScreenModelTest, FillSeededOnBorderOrOffScreenPaintsNothing) {
  screen.drawBox(10, 10, 20, 20, 15);
  const PixelSet before = litPixels(screen);
  // (10,15) lies on the left side of the outline, so its own colour stops the fill at once. The
  // cursor moves there all the same.
  screen.floodFill(10, 15, 4, 15);
  EXPECT_EQ(litPixels(screen), before);
  EXPECT_EQ(screen.cursor(), (Point16{10, 15}));
  screen.floodFill(-1, 15, 4, 15);
  screen.floodFill(15, 200, 4, 15);
  EXPECT_EQ(litPixels(screen), before);
}

TEST_F(ScreenModelTest, FillInsideClosedOutlinePaintsExactlyTheInside) {
  // Only the border colour stops a fill. The block of 7 is neither border nor background and must
  // end up as 4 like the rest of the inside.
  screen.fillBox(14, 14, 16, 16, 7);  // something inside that gets painted over
  screen.drawBox(10, 10, 20, 20, 15);
  screen.floodFill(15, 15, 4, 15);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      bool inside = x > 10 && x < 20 && y > 10 && y < 20;
      bool outline = !inside && x >= 10 && x <= 20 && y >= 10 && y <= 20;
      EXPECT_EQ(at(screen, x, y), inside ? 4 : outline ? 15 : 0) << x << "," << y;
    }
  // The outline occupies 10 and 20 on both axes, leaving 11..19, which is 9 * 9 = 81 pixels.
  EXPECT_EQ(countColour(screen, 4), 81);
  EXPECT_EQ(screen.drawingColour(), 4);
}

TEST_F(ScreenModelTest, FillStopsAtDivider) {
  // The divider runs from the top row to the bottom one. With a single open pixel the fill would
  // leak into the left part.
  screen.drawLine(111, 0, 111, 199, 15);
  screen.floodFill(151, 61, 9, 15);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x <= 110; ++x) ASSERT_EQ(at(screen, x, y), 0) << x << "," << y;
    ASSERT_EQ(at(screen, 111, y), 15);
    for (int x = 112; x < kScreenWidth; ++x) ASSERT_EQ(at(screen, x, y), 9) << x << "," << y;
  }
}

TEST_F(ScreenModelTest, DiagonalRasterLineClosesRegion) {
  screen.drawLine(0, 150, 150, 0, 15);  // 45 degrees: pixels touch only at corners
  // The fill spreads only to side neighbours, so it can't slip between two pixels that meet at a
  // corner. Row y has 150 - y pixels left of the line; summed over rows 0 to 149 that is 150 * 151
  // / 2 = 11325.
  screen.floodFill(0, 0, 4, 15);
  EXPECT_EQ(at(screen, 639, 199), 0);
  EXPECT_EQ(at(screen, 75, 76), 0);
  EXPECT_EQ(at(screen, 74, 75), 4);
  // Above the line: x + y < 150 on every row 0..149.
  EXPECT_EQ(countColour(screen, 4), 150 * 151 / 2);
}

TEST_F(ScreenModelTest, FillBorderMinusOneMeansPaintColour) {
  screen.setColours(14, std::nullopt);
  screen.drawBox(10, 10, 20, 20, 6);
  screen.drawBox(0, 0, 30, 30, 14);  // foreground-coloured: must not stop the fill
  // As a border, -1 resolves to the paint colour 6, although as a drawing colour it would mean the
  // foreground, 14 here. The fill therefore stops at the inner box, and outline and inside
  // together make 11 * 11 = 121 pixels of 6.
  screen.floodFill(15, 15, 6, -1);
  EXPECT_EQ(countColour(screen, 6), 11 * 11);  // a solid area of the border colour
}

TEST_F(ScreenModelTest, FillWithPaintEqualToBorderMakesSolidArea) {
  screen.drawBox(10, 10, 20, 20, 15);
  // Painted pixels become border pixels at once when the two colours are equal. The fill must
  // still reach the whole inside: 40 outline pixels plus 81 inside make 121.
  screen.floodFill(15, 15, 15, 15);
  EXPECT_EQ(countColour(screen, 15), 11 * 11);
}

TEST_F(ScreenModelTest, FillDoesNotCrossRunsAlreadyOfPaintColour) {
  // The row isn't in the border colour 15, yet it stops the fill because it already holds the
  // paint colour. The result is rows 0 to 99 newly painted plus row 100 itself, 101 rows in all. A
  // plain flood bounded by the border alone would go on below it.
  screen.fillBox(0, 100, 639, 100, 9);  // a whole row already in the paint colour
  screen.floodFill(10, 50, 9, 15);
  for (int y = 0; y <= 100; ++y) ASSERT_EQ(at(screen, 320, y), 9) << y;
  EXPECT_EQ(countColour(screen, 9), 101 * kScreenWidth);  // rows 101..199 stay 0
}

TEST_F(ScreenModelTest, FillPaintsOverText) {
  screen.locateText(5, 5);
  screen.printText("Wasser", false);  // glyphs in 15, cell backgrounds 0
  // With border 14 neither the glyph pixels of 15 nor the cell backgrounds of 0 stop the fill, so
  // no trace of the text may remain.
  screen.floodFill(0, 0, 9, 14);
  EXPECT_EQ(countColour(screen, 9), kScreenWidth * kScreenHeight);
}

TEST_F(ScreenModelTest, WholeScreenFill) {
  // An empty screen has no border pixel, so the screen's own edges must end the fill.
  screen.floodFill(320, 100, 2, 15);
  EXPECT_EQ(countColour(screen, 2), kScreenWidth * kScreenHeight);
  // And again over the filled screen in another colour (reusing the queue).
  screen.floodFill(0, 199, 3, 15);
  EXPECT_EQ(countColour(screen, 3), kScreenWidth * kScreenHeight);
}

// A plain breadth-first fill of the four-connected region of non-border pixels
// around the seed. On a screen that holds no pixel of the paint colour this is
// exactly what the run-based fill must paint.
void referenceFill(std::vector<std::uint8_t>& px, int sx, int sy, std::uint8_t paint, std::uint8_t border) {
  auto idx = [](int x, int y) { return static_cast<std::size_t>(y) * kScreenWidth + x; };
  // A seed on the border paints nothing. The seed must be on the screen, as it is used as an index
  // without a check.
  if (px[idx(sx, sy)] == border) return;
  // Pixels are marked when they enter the queue, not when they leave it, so each is queued at most
  // once even if several neighbours reach it. The marks also end the walk without relying on the
  // paint colour.
  std::vector<bool> seen(px.size(), false);
  std::deque<std::pair<int, int>> q{{sx, sy}};
  seen[idx(sx, sy)] = true;
  while (!q.empty()) {
    auto [x, y] = q.front();
    q.pop_front();
    px[idx(x, y)] = paint;
    const int nb[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto& n : nb) {
      if (n[0] < 0 || n[0] >= kScreenWidth || n[1] < 0 || n[1] >= kScreenHeight) continue;
      std::size_t i = idx(n[0], n[1]);
      if (seen[i] || px[i] == border) continue;
      seen[i] = true;
      q.push_back({n[0], n[1]});
    }
  }
}

TEST_F(ScreenModelTest, FillMatchesReferenceOnPatterns) {
  for (std::uint32_t pattern = 1; pattern <= 12; ++pattern) {
    // Each pattern has its own starting value and is built without regard to the others. The
    // number in the failure message is enough to find the pattern again.
    Lcg rng{pattern * 7919u};
    Screen base;
    // Long and short random lines, box outlines, combs (which need the fill to
    // turn back into rows it came from) and scattered pixels of other colours.
    const int lines = 10 + rng.below(80);
    for (int i = 0; i < lines; ++i) {
      int x = rng.below(700) - 30, y = rng.below(260) - 30;
      // Odd patterns use lines that span much of the screen and cut it into large areas; even ones
      // use short lines that leave many openings. Starting points range from -30 up to 669 and
      // 229, so clipped lines occur too.
      int len = pattern % 2 ? 640 : 60;
      const int half = len / 2;
      base.drawLine(x, y, x + rng.below(2 * len) - len, y + rng.below(len) - half, 15);
    }
    for (int i = 0; i < 10; ++i) {
      int x = rng.below(620), y = rng.below(180);
      base.drawBox(x, y, x + rng.below(100), y + rng.below(60), 15);
    }
    // Odd teeth reach the bottom and leave a gap at the top, and even teeth do the reverse. A fill
    // has to wind up and down to pass from one column to the next.
    for (int tooth = 0; tooth < 20; ++tooth) {
      int x = 20 + 30 * tooth;
      if (tooth % 2)
        base.drawLine(x, 10 + rng.below(20), x, 199, 15);
      else
        base.drawLine(x, 0, x, 170 + rng.below(20), 15);
    }
    // The specks come last, so they can replace border pixels and open holes one pixel wide in the
    // outlines. Their colours are 1 to 8, which keeps the paint colour 9 off the screen;
    // referenceFill needs that to agree with the run-based fill.
    for (int i = 0; i < 500; ++i) {
      int x = rng.below(640), y = rng.below(200);
      base.fillBox(x, y, x, y, 1 + rng.below(8));
    }
    for (int seedNo = 0; seedNo < 6; ++seedNo) {
      int sx = rng.below(640), sy = rng.below(200);
      // Each seed works on its own copy, because paint left by an earlier seed would break the
      // condition that no pixel holds 9 beforehand.
      Screen s = base;
      std::vector<std::uint8_t> expected(s.pixels(), s.pixels() + kScreenWidth * kScreenHeight);
      referenceFill(expected, sx, sy, 9, 15);
      s.floodFill(sx, sy, 9, 15);
      std::vector<std::uint8_t> got(s.pixels(), s.pixels() + kScreenWidth * kScreenHeight);
      int differing = 0;
      for (std::size_t i = 0; i < got.size(); ++i) differing += got[i] != expected[i];
      EXPECT_EQ(differing, 0) << "pattern " << pattern << " seed " << sx << "," << sy;
    }
  }
}

// Regions made of many one-pixel runs: hundreds of runs wait in the queue at
// once, and the fill has to turn back into rows it came from all the time.
TEST_F(ScreenModelTest, FillMatchesReferenceOnManySmallRuns) {
  struct Case {
    const char* what;
    std::function<void(Screen&)> draw;
    int sx, sy;
  } cases[] = {
      {"grid of single border pixels",
       [](Screen& s) {
         // Odd rows are cut into runs of one pixel between border pixels, while even rows stay
         // whole, so each full row leads into hundreds of tiny runs.
         for (int y = 1; y < kScreenHeight; y += 2)
           for (int x = 1; x < kScreenWidth; x += 2) s.fillBox(x, y, x, y, 15);
       },
       0, 0},
      {"comb of one-pixel teeth hanging from the top row",
       [](Screen& s) {
         // The teeth start at row 1, leaving row 0 as the sole link between the open columns. The
         // seed sits low in one column, so the fill must climb to the top and come down in all the
         // others.
         for (int x = 1; x < kScreenWidth; x += 2) s.drawLine(x, 1, x, 199, 15);
       },
       300, 150},
      {"serpentine corridor",
       [](Screen& s) {
         // The two walls leave their gaps at opposite ends: the first stops at x = 637 and leaves
         // 638 and 639 open, the second starts at 2 and leaves 0 and 1 open. The path therefore
         // crosses the full width between walls.
         for (int y = 2; y < kScreenHeight; y += 4) {
           s.drawLine(0, y, 637, y, 15);
           s.drawLine(2, y + 2, 639, y + 2, 15);
         }
       },
       0, 0},
  };
  for (const Case& c : cases) {
    Screen s;
    c.draw(s);
    std::vector<std::uint8_t> expected(s.pixels(), s.pixels() + kScreenWidth * kScreenHeight);
    referenceFill(expected, c.sx, c.sy, 9, 15);
    s.floodFill(c.sx, c.sy, 9, 15);
    int differing = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) differing += s.pixels()[i] != expected[i];
    EXPECT_EQ(differing, 0) << c.what;
    // Guards against agreement on a fill that barely spread, for instance from a seed that landed
    // on a border pixel.
    EXPECT_GT(countColour(s, 9), 20000) << c.what;
  }
}

// ------------------------------------------------------------------- text ---

// True when the text cell shows the glyph of ch in colour fg on colour 0.
bool cellShows(const Screen& s, int row, int column, unsigned char ch, int fg) {
  // Rows and columns count from 1 and cells are 8 pixels square, so row 2, column 7 starts at x =
  // 48, y = 8. For a blank glyph fg plays no part, and the check becomes a test that the cell is
  // empty.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (at(s, 8 * (column - 1) + x, 8 * (row - 1) + y) != (glyphPixel(ch, x, y) ? fg : 0)) return false;
  return true;
}

class RecordingEcho : public TextEcho {
 public:
  // Text pieces and line ends go into one list, so a comparison also checks their order and where
  // the text was split.
  std::vector<std::string> events;
  // A string_view doesn't own its characters, so the text is copied into a string that remains
  // valid after the call.
  void echoText(std::string_view cp437) override { events.emplace_back(cp437); }
  void echoLineEnd() override { events.emplace_back("<EOL>"); }
};

TEST_F(ScreenModelTest, PrintedCellIsOpaque) {
  // The box covers the cell at row 2, column 7 and a ring of one cell around it. Inside, pixels
  // not set by the glyph must turn 0 rather than keep 5; outside, 5 must survive.
  screen.fillBox(40, 0, 63, 23, 5);  // the cell and its neighbours hold colour 5
  screen.setColours(12, std::nullopt);
  screen.takePoint(1, 2);
  screen.setDrawingColour(3);
  screen.locateText(2, 7);
  screen.printText("N", false);
  int glyphPixels = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 40; x < 64; ++x) {
      bool inCell = x >= 48 && x <= 55 && y >= 8 && y <= 15;
      int expected = !inCell ? 5 : glyphPixel('N', x - 48, y - 8) ? 12 : 0;
      glyphPixels += inCell && expected == 12;
      EXPECT_EQ(at(screen, x, y), expected) << x << "," << y;
    }
  // Keeps the pixel comparison from passing on a blank or almost blank glyph.
  EXPECT_GT(glyphPixels, 10);
  EXPECT_EQ(screen.textRow(), 2);
  EXPECT_EQ(screen.textColumn(), 8);
  EXPECT_EQ(screen.cursor(), (Point16{1, 2}));  // text leaves the graphics cursor
  EXPECT_EQ(screen.drawingColour(), 3);         // and the drawing colour alone
}

TEST_F(ScreenModelTest, FontHasDistinctGlyphsForPrintableCharacters) {
  // Comparing every pair of printable characters catches a glyph copied to the wrong slot, which
  // tests that print and compare with the same font can't notice.
  for (int a = 0x21; a <= 0x7E; ++a) {
    bool any = false;
    for (std::uint8_t row : kFont8x8[a]) any = any || row != 0;
    EXPECT_TRUE(any) << a;
    for (int b = a + 1; b <= 0x7E; ++b) EXPECT_NE(kFont8x8[a], kFont8x8[b]) << a << " " << b;
  }
  const std::array<std::uint8_t, 8> blank{};
  EXPECT_EQ(kFont8x8[' '], blank);
  EXPECT_EQ(kFont8x8[0], blank);
  // In code page 437 the letter has code 0x81, so printed text must use that byte, not a UTF-8
  // sequence.
  EXPECT_NE(kFont8x8[0x81], kFont8x8['u']);  // the game's "ü"
  EXPECT_EQ(kFont8x8[0xDB], (std::array<std::uint8_t, 8>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(ScreenModelTest, PrintTextEndLineAndNumbersAndEcho) {
  RecordingEcho echo;
  screen.setEcho(&echo);
  screen.locateText(3, 4);
  screen.printText("Wind:", false);
  EXPECT_EQ(screen.textColumn(), 9);
  // A number prints with a place for the sign before it and a space after it, so 5 becomes \" 5 \"
  // and fills columns 9 to 11, while -1 becomes \"-1 \" and ends with the cursor in column 4.
  screen.printNumber(5, true);
  EXPECT_EQ(screen.textRow(), 4);
  EXPECT_EQ(screen.textColumn(), 1);
  screen.printNumber(-1, false);
  EXPECT_EQ(screen.textColumn(), 4);
  // Empty text with a line end must produce the line end alone, with no empty text event before
  // it.
  screen.printText("", true);
  EXPECT_EQ(screen.textRow(), 5);
  EXPECT_EQ(echo.events, (std::vector<std::string>{"Wind:", " 5 ", "<EOL>", "-1 ", "<EOL>"}));
  // " 5 " occupies columns 9..11 of row 3: the digit in column 10.
  screen.setEcho(nullptr);
  Screen expect;
  expect.locateText(3, 10);
  expect.printText("5", false);
  for (int y = 16; y < 24; ++y)
    for (int x = 72; x < 80; ++x) EXPECT_EQ(at(screen, x, y), at(expect, x, y));
}

TEST_F(ScreenModelTest, LocateTextRangeAndOmittedArguments) {
  screen.locateText(25, 80);
  EXPECT_EQ(screen.textRow(), 25);
  EXPECT_EQ(screen.textColumn(), 80);
  screen.locateText(std::nullopt, 3);
  EXPECT_EQ(screen.textRow(), 25);
  EXPECT_EQ(screen.textColumn(), 3);
  screen.locateText(7, std::nullopt);
  EXPECT_EQ(screen.textRow(), 7);
  EXPECT_EQ(screen.textColumn(), 3);

  // Range checks follow rounding here as well: 80.6 becomes 81 and the half in 25.5 goes to the
  // even 26, both just outside. An omitted partner doesn't excuse a bad value.
  struct Case {
    std::optional<long double> row, column;
  } bad[] = {{0, 1}, {26, 1}, {1, 0}, {1, 81}, {-1, std::nullopt}, {std::nullopt, 80.6L}, {25.5L, 1}};
  for (const Case& c : bad) {
    // The inner handler checks the message and throws again, because EXPECT_THROW sees only an
    // exception that leaves the statement.
    EXPECT_THROW(
        {
          try {
            screen.locateText(c.row, c.column);
          } catch (const FatalError& e) {
            EXPECT_STREQ(e.what(), kIllegalFunctionCall);
            throw;
          }
        },
        FatalError);
    EXPECT_EQ(screen.textRow(), 7);
    EXPECT_EQ(screen.textColumn(), 3);
  }
}

// The int form sets the same cell as the number form, and refuses exactly
// what it refuses, leaving the text cursor where it was.
TEST_F(ScreenModelTest, LocateTextIntFormMatchesNumberForm) {
  // 65536 + 1 would turn into a valid column 1 if it were cut to 16 bits. The table names no
  // expected result; the number form decides, and the int form has to agree with it.
  const std::pair<int, int> cases[] = {{1, 1},  {25, 80}, {12, 40},       {0, 1},       {26, 1},     {1, 0},
                                       {1, 81}, {-1, -1}, {1, 65536 + 1}, {INT_MAX, 1}, {1, INT_MIN}};
  for (const auto& cell : cases) {
    const int row = cell.first, column = cell.second;  // plain names: lambdas capture them below
    Screen ints, numbers;
    for (Screen* s : {&ints, &numbers}) s->locateText(7, 3);
    // Reports whether the call was refused and checks the message on the way. Another exception
    // type isn't caught and so fails the test.
    auto refused = [](auto&& locate) {
      try {
        locate();
      } catch (const FatalError& e) {
        EXPECT_STREQ(e.what(), kIllegalFunctionCall);
        return true;
      }
      return false;
    };
    const bool intRefused = refused([&] { ints.locateText(row, column); });
    // The arguments are wrapped explicitly, since two plain ints would select the int form and
    // compare it with itself.
    const bool numberRefused =
        refused([&] { numbers.locateText(std::optional<long double>(row), std::optional<long double>(column)); });
    EXPECT_EQ(intRefused, numberRefused) << row << "," << column;
    EXPECT_EQ(ints.textRow(), numbers.textRow()) << row << "," << column;
    EXPECT_EQ(ints.textColumn(), numbers.textColumn()) << row << "," << column;
  }
}

// Text that ends in column 80 stays in its row; one character more wraps it.
// Each character shows in its cell in the foreground colour, and the echo gets
// the row's part and the wrapped part.
TEST_F(ScreenModelTest, TextFillingItsRowAndOneMore) {
  // An end column of 81 means that the row is full and the wrap is still pending. \"Leben\" from
  // column 76 fills 76 to 80 and stays at 81 in row 3; from 77 only \"Lebe\" fits, and the \"n\"
  // causes the line end and leaves the cursor in row 4, column 2.
  struct Case {
    int column;
    std::string text;
    int endRow, endColumn;
    std::vector<std::string> echo;
  } cases[] = {
      {1, "Leben", 3, 6, {"Leben"}}, {76, "Leben", 3, 81, {"Leben"}}, {77, "Leben", 4, 2, {"Lebe", "<EOL>", "n"}},
      {80, "", 3, 80, {}},           {80, "L", 3, 81, {"L"}},         {80, "Le", 4, 2, {"L", "<EOL>", "e"}},
  };
  for (const Case& c : cases) {
    Screen s;
    RecordingEcho echo;
    s.setEcho(&echo);
    s.setColours(13, std::nullopt);
    s.locateText(3, c.column);
    s.printText(c.text, false);
    EXPECT_EQ(s.textRow(), c.endRow) << c.column << " " << c.text;
    EXPECT_EQ(s.textColumn(), c.endColumn) << c.column << " " << c.text;
    EXPECT_EQ(echo.events, c.echo) << c.column << " " << c.text;
    for (std::size_t i = 0; i < c.text.size(); ++i) {
      const int column = c.column + static_cast<int>(i);
      // Positions past 80 continue on row 4, so character position 81 is looked up there in column
      // 1.
      const int row = column > kTextColumns ? 4 : 3;
      EXPECT_TRUE(cellShows(s, row, column > kTextColumns ? column - kTextColumns : column,
                            static_cast<unsigned char>(c.text[i]), 13))
          << c.column << " " << c.text << " character " << i;
    }
    // Row 4 must hold the wrapped last character or stay empty. An early wrap that wrote something
    // there would show up here.
    EXPECT_TRUE(cellShows(s, 4, 1, c.endRow == 4 ? static_cast<unsigned char>(c.text.back()) : ' ', 13))
        << "row 4, column 1: " << c.column << " " << c.text;
  }
}

TEST_F(ScreenModelTest, TextPastColumn80WrapsToNextRow) {
  RecordingEcho echo;
  screen.setEcho(&echo);
  screen.locateText(1, 79);
  screen.printText("ABC", false);
  EXPECT_EQ(screen.textRow(), 2);
  EXPECT_EQ(screen.textColumn(), 2);
  EXPECT_EQ(echo.events, (std::vector<std::string>{"AB", "<EOL>", "C"}));
  Screen expect;
  expect.locateText(2, 1);
  expect.printText("C", false);
  for (int y = 8; y < 16; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(at(screen, x, y), at(expect, x, y));

  // Text that ends in column 80 followed by a line end moves down one row only.
  screen.locateText(5, 80);
  // After \"Z\" the cursor waits past column 80 with the wrap pending. The line end must use up
  // that wrap; doing both would land on row 7.
  screen.printText("Z", true);
  EXPECT_EQ(screen.textRow(), 6);
  EXPECT_EQ(screen.textColumn(), 1);
}

TEST_F(ScreenModelTest, LineEndOnRow24ScrollsTextWindow) {
  screen.locateText(2, 1);
  screen.printText("X", false);
  screen.fillBox(0, 192, 639, 199, 7);  // row 25 lies outside the window
  // The copy is taken before \"Y\" is printed and gives the expected contents of the rows that
  // move up.
  const Screen before = screen;
  screen.locateText(24, 1);
  screen.printText("Y", true);
  EXPECT_EQ(screen.textRow(), 24);
  EXPECT_EQ(screen.textColumn(), 1);
  // Draws the \"Y\" directly on row 23, where the scroll should leave it, so the expected pixels
  // don't come from a scrolled screen.
  Screen y;
  y.locateText(23, 1);
  y.printText("Y", false);
  for (int py = 0; py < 200; ++py)
    for (int px = 0; px < 640; ++px) {
      int expected;
      if (py < 176)
        expected = at(before, px, py + 8);  // rows 2..23 move up: "X" to row 1
      else if (py < 184)
        expected = at(y, px, py);  // row 23: the "Y"
      else if (py < 192)
        expected = 0;  // new empty row 24
      else
        expected = 7;  // row 25 untouched
      ASSERT_EQ(at(screen, px, py), expected) << px << "," << py;
    }
  EXPECT_TRUE(cellShows(screen, 1, 1, 'X', 15));

  // A wrap on row 24 scrolls as well: "A" moves up with the window.
  screen.locateText(24, 80);
  // \"A\" fills column 80 of row 24, and \"B\" then forces the wrap. The window must scroll before
  // \"B\" is drawn, so that \"A\" ends up on row 23 and \"B\" stands alone on a cleared row 24.
  screen.printText("AB", false);
  EXPECT_EQ(screen.textRow(), 24);
  EXPECT_EQ(screen.textColumn(), 2);
  EXPECT_TRUE(cellShows(screen, 23, 80, 'A', 15));
  EXPECT_TRUE(cellShows(screen, 24, 1, 'B', 15));
  EXPECT_TRUE(cellShows(screen, 24, 80, ' ', 15));
}

}  // namespace
}  // namespace marevol
