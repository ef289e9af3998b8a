// The course as the frames draw it: the finish line over the obstacles, the
// panel edge, and what a course change leaves on the water.
#include <gtest/gtest.h>

#include "race_frames.hpp"

namespace marevol {
namespace {

using testing::RaceFrames;

// The finish line is drawn after the obstacles, on top of them; the next
// frame erases it with water before the obstacles are drawn again.
TEST(RuleCourseView, FinishLineLiesOverTheObstacles) {
  RaceFrames race({.course = "500,10,600,20,2\r\n-1\r\n"});
  ASSERT_EQ(race.started(), Transfer::Run);
  const Screen& s = race.screen();
  ASSERT_EQ(race.frame(), FrameEnd::Next);
  EXPECT_EQ(s.pixelColour(600, 15), 4);
  EXPECT_EQ(s.pixelColour(599, 15), 2);
  EXPECT_EQ(s.pixelColour(600, 100), 4);
  ASSERT_EQ(race.frame(), FrameEnd::Next);  // drawn for scroll 1
  EXPECT_EQ(s.pixelColour(600, 15), 9);
  EXPECT_EQ(s.pixelColour(599, 15), 4);
  EXPECT_EQ(s.pixelColour(598, 15), 2);
  EXPECT_EQ(s.pixelColour(499, 15), 2);
  EXPECT_EQ(s.pixelColour(498, 15), 9);
}

// At the right edge: an obstacle whose left edge rounds to column 639 shows
// there; one that rounds to 640 (639.5 goes to the even 640) shows nothing.
TEST(RuleCourseView, ObstacleAtTheRightEdge) {
  struct Case {
    const char* left;
    int colourAt639;
  };
  const Case cases[] = {{"638.6", 2}, {"639", 2}, {"639.4", 2}, {"639.5", 9}, {"640", 9}};
  for (const Case& c : cases) {
    RaceFrames race({.course = std::string(c.left) + ",50,2000,60,2\r\n-1\r\n"});
    ASSERT_EQ(race.started(), Transfer::Run);
    ASSERT_EQ(race.frame(), FrameEnd::Next);
    EXPECT_EQ(race.screen().pixelColour(639, 55), c.colourAt639) << c.left;
    EXPECT_EQ(race.screen().pixelColour(638, 55), 9) << c.left;
  }
}

// An obstacle across the panel edge is drawn from x 110 and covers both
// dividers; as it scrolls on, nothing is erased left of x 110.
TEST(RuleCourseView, ObstacleAcrossThePanelEdge) {
  RaceFrames race({.course = "100,50,200,60,2\r\n29000,0,30000,1,9\r\n-1\r\n"});
  ASSERT_EQ(race.started(), Transfer::Run);
  const Screen& s = race.screen();
  for (int frame = 1; frame <= 3; ++frame) {
    ASSERT_EQ(race.frame(), FrameEnd::Next);
    for (int y : {50, 55, 60}) {
      EXPECT_EQ(s.pixelColour(109, y), 11) << "frame " << frame << " row " << y;
      EXPECT_EQ(s.pixelColour(110, y), 2) << "frame " << frame << " row " << y;
      EXPECT_EQ(s.pixelColour(111, y), 2) << "frame " << frame << " row " << y;
    }
    EXPECT_EQ(s.pixelColour(200 - frame + 1, 55), 2) << "frame " << frame;
    EXPECT_EQ(s.pixelColour(200 - frame + 2, 55), 9) << "frame " << frame;
  }
  EXPECT_EQ(s.pixelColour(110, 49), 4);  // the red divider outside its rows
}

// At a course change each slot of the new course erases only the strips of
// the old rectangle outside its new x range, over the old rows; slots above
// the new course's count are left as they are.
TEST(RuleCourseView, CourseChangeLeavesOldPictures) {
  // Course 1 (length 350) is finished in its first frame. Course 2 moves slot
  // 1 to the right (a strip erased on the left) and slot 2 to the left (a strip
  // erased on the right), both to other rows, and has no slot 3.
  const auto r = testing::run({.course = "150,20,250,40,2\r\n300,170,350,180,6\r\n330,150,350,160,5\r\n-1\r\n"
                                         "200,60,30000,80,3\r\n260,165,320,175,7\r\n-1\r\n",
                               .script = "wait Shift\n",
                               .frames = 3});  // course 2 drawn for scroll 0 and 1
  ASSERT_EQ(r.status, 0);
  const auto frames = r.frames();
  ASSERT_EQ(frames.size(), 3u);
  ASSERT_EQ(support::traceField(frames[0], "end"), "\"complete\"");
  ASSERT_EQ(support::traceField(frames[2], "end"), "\"next\"");
  // Slot 1: the old rectangle's rows 20..40 erased from x 150 to 200; the part
  // inside the new x range stays.
  EXPECT_EQ(r.pixel(199, 70), 3);
  EXPECT_EQ(r.pixel(175, 30), 9);
  EXPECT_EQ(r.pixel(200, 30), 9);
  EXPECT_EQ(r.pixel(201, 30), 2);
  EXPECT_EQ(r.pixel(249, 40), 2);
  // Slot 2: the old rows 170..180 erased from x 350 down to 320; rows 176..180
  // of the part inside the new x range stay.
  EXPECT_EQ(r.pixel(319, 170), 7);
  EXPECT_EQ(r.pixel(320, 170), 9);
  EXPECT_EQ(r.pixel(335, 178), 9);
  EXPECT_EQ(r.pixel(319, 178), 6);
  EXPECT_EQ(r.pixel(300, 180), 6);
  // Slot 3 is not part of course 2 (its left edge now holds course 2's
  // terminator) and stays where course 1 drew it, less the column of course
  // 1's finish line, erased in the next frame.
  EXPECT_EQ(r.pixel(329, 155), 9);
  EXPECT_EQ(r.pixel(200, 155), 9);
  EXPECT_EQ(r.pixel(330, 155), 5);
  EXPECT_EQ(r.pixel(349, 155), 5);
  EXPECT_EQ(r.pixel(350, 155), 9);
}

}  // namespace
}  // namespace marevol
