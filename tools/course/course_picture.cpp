#include "tools/course/course_picture.hpp"

#include <algorithm>
#include <cmath>

#include "display/course_view.hpp"
#include "state/race_rules.hpp"
#include "tools/course/course_screen.hpp"

namespace marevol {

int raceDisplayColour(int colourNumber) { return colourNumber == 0 ? kPanelColour : colourNumber; }

CoursePicture paintCourse(const CheckedCourse& course) {
  // Column 110 holds the one-pixel columns of the obstacles already passed;
  // from 111 on every column is exact: 529 columns per screen.
  constexpr int kFirstExact = kCourseLeft + 1;
  constexpr int kStrip = kScreenWidth - kFirstExact;
  long double right = course.length;
  for (const CheckedObstacle& o : course.obstacles)
    right = std::max({right, static_cast<long double>(o.x1), static_cast<long double>(o.x2)});
  const long double wanted = std::ceil(right) + 41;
  CoursePicture pic;
  pic.width = static_cast<int>(std::clamp<long double>(wanted, kScreenWidth, kMaxPictureWidth));
  pic.height = kScreenHeight;
  pic.colours.assign(static_cast<std::size_t>(pic.width) * kScreenHeight, kWaterColour);

  RaceState st;
  putCourse(st, course.obstacles, course.length);
  for (int x0 = 0; x0 < pic.width; x0 += kStrip) {
    // At scroll s the screen's columns 111..639 show course x s+111..s+639.
    const int scroll = x0 - kFirstExact;
    Screen screen = waterScreen();
    suppressErasing(st);
    st.scroll = static_cast<float>(scroll);
    drawCourse(screen, st);
    if (x0 == 0) {
      // The boat at its start, drawn by the game's boat drawing.
      drawStartBoat(screen, static_cast<float>(kBoatStartX - scroll), kBoatStartY);
    }
    for (int y = 0; y < kScreenHeight; ++y)
      for (int sx = kFirstExact; sx < kScreenWidth; ++sx) {
        const int x = scroll + sx;
        if (x >= pic.width) break;
        pic.colours[static_cast<std::size_t>(y) * static_cast<std::size_t>(pic.width) + static_cast<std::size_t>(x)] =
            static_cast<std::uint8_t>(screen.pixelColour(sx, y));
      }
  }
  // The panel's band as the race shows it at its start: the panel colour, the
  // two divider lines, and the course drawn at scroll 0 over them.
  Screen start = waterScreen();
  start.drawLine(kCourseLeft, 0, kCourseLeft, 200, 4);
  start.drawLine(kCourseLeft + 1, 0, kCourseLeft + 1, 200, 15);
  suppressErasing(st);
  st.scroll = 0;
  drawCourse(start, st);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kCourseLeft + 2; ++x)
      pic.colours[static_cast<std::size_t>(y) * static_cast<std::size_t>(pic.width) + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(x < kCourseLeft ? kPanelColour : start.pixelColour(x, y));
  return pic;
}

}  // namespace marevol
