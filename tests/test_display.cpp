// The fixed screen, the panel bars, the wind arrows and the course drawing.
#include <gtest/gtest.h>

#include "display/course_view.hpp"
#include "display/playfield.hpp"
#include "display/wind_arrow.hpp"
#include "race_fixture.hpp"

namespace marevol {
namespace {

class DisplayTest : public testing::RaceFixture {
 protected:
  Screen& screen() { return svc_.screen(); }
  int count(int colour, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += screen().pixelColour(x, y) == colour;
    return n;
  }
};

TEST_F(DisplayTest, PlayfieldRegions) {
  EXPECT_FALSE(drawPlayfield(game_));
  EXPECT_EQ(game_.st.windDir, 2);
  EXPECT_EQ(game_.st.fuel, 500);
  EXPECT_EQ(screen().paletteEntry0(), 11);
  for (int y : {0, 63, 72, 199}) {
    EXPECT_EQ(screen().pixelColour(110, y), 4) << y;
    EXPECT_EQ(screen().pixelColour(111, y), 15) << y;
  }
  EXPECT_EQ(count(9, 112, 0, 639, 199), 528 * 200);
  EXPECT_EQ(screen().pixelColour(0, 199), 11);
  EXPECT_EQ(screen().pixelColour(109, 0), 11);
  // The compass letter in light red inside its cell x 48..55, y 8..15.
  EXPECT_GT(count(12, 48, 8, 55, 15), 5);
  EXPECT_EQ(count(12, 0, 0, 639, 199), count(12, 48, 8, 55, 15));
  // The wind name's last cell covers both dividers on rows 64..71.
  EXPECT_EQ(count(15, 110, 64, 111, 71), 0);
}

struct BarCase {
  const char* what;
  float windStrength, speed, fuel;
  int x;       // a column inside the bar
  int redTop;  // first red row, or -1 when the bar is all yellow
};

TEST_F(DisplayTest, PanelBarHeights) {
  drawPlayfield(game_);
  const BarCase cases[] = {
      {"fuel 500", 6, 0, 500, 80, 111},   {"fuel 0", 6, 0, 0, 80, -1},      {"fuel 485", 6, 0, 485, 80, 113},
      {"fuel 495", 6, 0, 495, 80, 111},   {"strength 6", 6, 0, 0, 20, 131}, {"strength 1", 1, 0, 0, 20, 156},
      {"strength 10", 10, 0, 0, 20, 111}, {"speed 12", 6, 12, 0, 50, 101},  {"speed 2.2", 6, 2.2f, 0, 50, 150},
      {"speed 2.4", 6, 2.4f, 0, 50, 149}, {"speed 0", 6, 0, 0, 50, -1},
  };
  for (const BarCase& c : cases) {
    game_.st.windStrength = c.windStrength;
    game_.st.speed = c.speed;
    game_.st.fuel = c.fuel;
    updatePanel(svc_.screen(), game_.st);
    const int red = count(4, c.x, 100, c.x, 160);
    const int yellow = count(14, c.x, 100, c.x, 160);
    const int expectedRed = c.redTop < 0 ? 0 : 161 - c.redTop;
    EXPECT_EQ(red, expectedRed) << c.what;
    EXPECT_EQ(yellow, 61 - expectedRed) << c.what;
    if (c.redTop >= 0) {
      EXPECT_EQ(screen().pixelColour(c.x, c.redTop), 4) << c.what;
    }
  }
}

TEST_F(DisplayTest, NegativeSpeedPaintsYellowBelowTheBar) {
  drawPlayfield(game_);
  game_.st.speed = -0.19999997f;  // h = -1
  updatePanel(svc_.screen(), game_.st);
  EXPECT_EQ(count(14, 50, 100, 50, 161), 62);
}

TEST_F(DisplayTest, PanelTexts) {
  drawPlayfield(game_);
  game_.st.lives = 5;
  game_.st.motorOn = 0;
  updatePanel(svc_.screen(), game_.st);
  // Row 12: " Leben:" then a blank, "5" in column 9 (x 64..71), a blank.
  EXPECT_GT(count(4, 64, 88, 71, 95), 5);
  EXPECT_EQ(count(4, 72, 88, 79, 95), 0);
  EXPECT_EQ(count(4, 56, 88, 63, 95), 0);
}

struct ArrowCounts {
  int outline, fill;
};

TEST_F(DisplayTest, WindArrowOutlineAndFillCounts) {
  const ArrowCounts expected[8] = {{70, 266}, {89, 242},  {90, 217}, {89, 245},
                                   {70, 266}, {100, 306}, {93, 256}, {89, 227}};
  for (int dir = 0; dir < 8; ++dir) {
    screen().fillBox(0, 0, 109, 199, 11);
    const WindArrow& a = kWindArrows[static_cast<std::size_t>(dir)];
    screen().drawLine(a.ax, a.ay, a.bx, a.by, 4);
    screen().drawLine(a.bx, a.by, a.cx, a.cy, 4);
    screen().drawLine(a.cx, a.cy, a.ax, a.ay, 4);
    const int outline = count(4, 0, 0, 109, 199);
    screen().fillBox(0, 0, 109, 199, 11);
    drawWindArrow(screen(), dir);
    const int all = count(4, 0, 0, 109, 199);
    EXPECT_EQ(outline, expected[dir].outline) << "direction " << dir;
    EXPECT_EQ(all - outline, expected[dir].fill) << "direction " << dir;
    EXPECT_EQ(count(4, 25, 22, 80, 45), all) << "direction " << dir;
    eraseWindArrow(screen(), dir);
    EXPECT_EQ(count(11, 0, 0, 109, 199), 110 * 200) << "direction " << dir;
  }
  // Direction 3 leaves two pixels near its tip unfilled.
  drawWindArrow(screen(), 3);
  EXPECT_EQ(screen().pixelColour(66, 39), 11);
  EXPECT_EQ(screen().pixelColour(67, 39), 11);
  // Out of range directions draw nothing.
  screen().fillBox(0, 0, 109, 199, 11);
  drawWindArrow(screen(), 8);
  drawWindArrow(screen(), -1);
  EXPECT_EQ(count(11, 0, 0, 109, 199), 110 * 200);
}

TEST_F(DisplayTest, ArrowChangesLeaveNoTrace) {
  screen().fillBox(0, 0, 109, 199, 11);
  for (int from = 0; from < 8; ++from) {
    for (int to = 0; to < 8; ++to) {
      drawWindArrow(screen(), from);
      eraseWindArrow(screen(), from);
      drawWindArrow(screen(), to);
      eraseWindArrow(screen(), to);
    }
  }
  EXPECT_EQ(count(11, 0, 0, 109, 199), 110 * 200);
}

TEST_F(DisplayTest, CourseFirstFrameErasesFromZeroRectangles) {
  drawPlayfield(game_);
  RaceState& st = game_.st;
  st.obstacleCount = 1;
  st.obstX1[1] = 400, st.obstY1[1] = 50, st.obstX2[1] = 420, st.obstY2[1] = 60, st.obstColor[1] = 2;
  st.courseLength = 420;
  drawCourse(screen(), st);
  // Row 0 turns to water from x 0 to the obstacle's left edge; column 0 too.
  EXPECT_EQ(count(9, 0, 0, 109, 0), 110);
  EXPECT_EQ(count(9, 0, 0, 0, 199), 200);
  EXPECT_EQ(count(2, 400, 50, 419, 60), 20 * 11);
  EXPECT_EQ(count(4, 420, 0, 420, 199), 200);  // the finish line is drawn over the obstacle
  EXPECT_EQ(st.finishX, 420);
  // Scrolling 5 pixels erases the 5 columns right of the new right edge.
  st.scroll = 5;
  drawCourse(screen(), st);
  EXPECT_EQ(count(2, 395, 50, 414, 60), 20 * 11);
  EXPECT_EQ(count(2, 416, 50, 420, 60), 0);
  EXPECT_EQ(screen().pixelColour(420, 30), 9);  // old finish line erased
  EXPECT_EQ(screen().pixelColour(415, 30), 4);
}

TEST_F(DisplayTest, CourseColoursAndPanelEdge) {
  drawPlayfield(game_);
  RaceState& st = game_.st;
  struct Case {
    float colour;
    int drawn;
  };
  const Case cases[] = {{16, 15}, {-2, 15}, {256, 0}, {-1, 4}, {4.5f, 4}, {5.5f, 6}, {70000, 15}};
  st.obstacleCount = 1;
  for (const Case& c : cases) {
    st.obstX1[1] = 200, st.obstY1[1] = 10, st.obstX2[1] = 210, st.obstY2[1] = 20, st.obstColor[1] = c.colour;
    st.scroll = 0;
    screen().setColours(4, 11);
    drawCourse(screen(), st);
    EXPECT_EQ(screen().pixelColour(205, 15), c.drawn) << "colour " << c.colour;
  }
  // Scrolled past the panel edge: a one-pixel column at x 110 in its colour.
  st.obstColor[1] = 2;
  st.scroll = 300;
  drawCourse(screen(), st);
  EXPECT_EQ(st.rx1, 110);
  EXPECT_EQ(st.rx2, 110);
  EXPECT_EQ(count(2, 110, 10, 110, 20), 11);
  EXPECT_EQ(count(9, 111, 10, 111, 20), 11);  // the white divider is lost there
}

TEST_F(DisplayTest, HugeCourseCoordinatesAreClamped) {
  drawPlayfield(game_);
  RaceState& st = game_.st;
  st.obstacleCount = 1;
  st.obstX1[1] = 200, st.obstY1[1] = 10, st.obstX2[1] = 1e20f, st.obstY2[1] = 20, st.obstColor[1] = 2;
  drawCourse(screen(), st);
  EXPECT_EQ(count(2, 200, 10, 639, 20), 440 * 11);
}

}  // namespace
}  // namespace marevol
