/*
 * Prepares screens and race states so that the game's drawing can show a course outside a race. A
 * state is filled once by putCourse(), and suppressErasing() goes before each drawing from it.
 */
#include "tools/course/course_screen.hpp"

#include <algorithm>

#include "display/boat.hpp"

namespace marevol {

// A screen of open water with the race's text colours (colour -1 draws in 4).
Screen waterScreen() {
  Screen screen;
  screen.fillBox(0, 0, kScreenWidth - 1, kScreenHeight - 1, kWaterColour);
  screen.setColours(kRaceTextColour, kPanelColour);
  return screen;
}

void putCourse(RaceState& st, const std::vector<CheckedObstacle>& obstacles, float length) {
  const std::size_t n = std::min<std::size_t>(obstacles.size(), kArraySize);
  // Obstacle k goes to slot k + 1; slot 0 is left as it was.
  for (std::size_t k = 0; k < n; ++k) {
    st.obstX1[k + 1] = obstacles[k].x1;
    st.obstY1[k + 1] = obstacles[k].y1;
    st.obstX2[k + 1] = obstacles[k].x2;
    st.obstY2[k + 1] = obstacles[k].y2;
    st.obstColor[k + 1] = obstacles[k].colour;
  }
  st.obstacleCount = static_cast<float>(n);
  st.courseLength = length;
}

void suppressErasing(RaceState& st) {
  // A left edge right of the right edge makes each remembered rectangle empty.
  st.drawnX1.fill(32767);
  st.drawnX2.fill(-32768);
  st.finishX = -30000;
}

void drawStartBoat(Screen& screen, float boatX, float boatY) {
  RaceState st;
  st.boatX = boatX;
  st.boatY = boatY;
  drawBoat(screen, st);
}

}  // namespace marevol
