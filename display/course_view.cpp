#include "display/course_view.hpp"

#include "machine/numbers.hpp"

namespace marevol {

long double clampCourseCoord(long double v) {
  if (v < -32768.0L) return -32768.0L;
  if (v > 32767.0L) return 32767.0L;
  return v;  // NaN cannot come from the course reader
}

namespace {

using LD = long double;

// A coordinate above this rounds to 640 or more.
constexpr float kRightOfScreen = kScreenWidth - 0.5f;

// The boxes of one frame's course, filled as one run after the loop.
struct CourseBoxes {
  std::array<Screen::BoxFill, Screen::kBoxRunCapacity> boxes;
  std::size_t count = 0;
};

// Course numbers (and the scrolled corners made from them) lie within 16 bits
// nearly always: those are rounded in single precision; any other value is
// clamped and rounded in extended precision, as fillBox rounds it.
void addCourseBox(CourseBoxes& run, float x0, float y0, float x1, float y1, float colour) {
  std::array<std::int16_t, 5> w;
  Screen::BoxFill& box = run.boxes[run.count++];
  if (coords16(std::array<float, 5>{x0, y0, x1, y1, colour}, w)) {
    box = Screen::BoxFill{Point16{w[0], w[1]}, Point16{w[2], w[3]}, w[4]};
    return;
  }
  box = Screen::BoxFill{Point16{toCoord(clampCourseCoord(x0)), toCoord(clampCourseCoord(y0))},
                        Point16{toCoord(clampCourseCoord(x1)), toCoord(clampCourseCoord(y1))},
                        toCoord(roundHalfEven(colour))};
}

// A box wholly right of the screen (the course ahead) paints nothing and is
// left out.
inline void box(CourseBoxes& run, float x0, float y0, float x1, float y1, float colour) {
  if (x0 > kRightOfScreen && x1 > kRightOfScreen) return;
  addCourseBox(run, x0, y0, x1, y1, colour);
}

void verticalLine(Screen& screen, float x, std::int16_t colour) {
  if (const auto wx = coord16(x)) {
    screen.drawLine(Point16{*wx, 0}, Point16{*wx, 200}, colour);
    return;
  }
  const LD cx = clampCourseCoord(x);
  screen.drawLine(cx, 0, cx, 200, colour);
}

}  // namespace

void drawCourse(Screen& screen, RaceState& st) {
  st.obstacleLoopEnd = st.obstacleCount;
  // At most three boxes an obstacle, within the run's capacity.
  static_assert(3 * kArraySize <= Screen::kBoxRunCapacity);
  CourseBoxes run;
  for (int n = 1; static_cast<float>(n) <= st.obstacleLoopEnd && n <= kArraySize; ++n) {
    st.i = static_cast<float>(n);
    const auto k = static_cast<std::size_t>(n);
    // Worked on in locals and stored as they come: the boxes cannot change the state.
    float rx1 = store(static_cast<LD>(st.obstX1[k]) - st.scroll);
    float rx2 = store(static_cast<LD>(st.obstX2[k]) - st.scroll);
    const float ry1 = st.obstY1[k], ry2 = st.obstY2[k];
    if (rx1 < 110) rx1 = 110;
    if (rx2 < 110) rx2 = 110;
    st.rx1 = rx1;
    st.rx2 = rx2;
    st.ry1 = ry1;
    st.ry2 = ry2;
    const float dx1 = st.drawnX1[k], dy1 = st.drawnY1[k], dx2 = st.drawnX2[k], dy2 = st.drawnY2[k];
    if (dx1 < rx1) box(run, dx1, dy1, rx1, dy2, 9);
    if (dx2 > rx2) box(run, dx2, dy1, rx2, dy2, 9);
    box(run, rx1, ry1, rx2, ry2, st.obstColor[k]);
    st.drawnX1[k] = rx1;
    st.drawnY1[k] = ry1;
    st.drawnX2[k] = rx2;
    st.drawnY2[k] = ry2;
  }
  // The boxes leave the cursor and the drawing colour alone; the finish lines
  // set both, as boxes filled one by one would have left them.
  screen.fillBoxRun(run.boxes.data(), run.count);
  verticalLine(screen, st.finishX, 9);
  st.finishX = store(static_cast<LD>(st.courseLength) - st.scroll);
  verticalLine(screen, st.finishX, 4);
}

}  // namespace marevol
