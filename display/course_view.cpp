#include "display/course_view.hpp"

#include "platform/numbers.hpp"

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

// Course numbers (and the scrolled corners made from them) lie within 16 bits
// nearly always: those are rounded in single precision; any other value is
// clamped and rounded in extended precision.
void box(Screen& screen, float x0, float y0, float x1, float y1, float colour) {
  // A box wholly right of the screen (the course ahead) paints nothing. What
  // else a box does, setting the pen and the drawing colour, the finish lines
  // drawn after every box set again, so such a box is left out altogether.
  if (x0 > kRightOfScreen && x1 > kRightOfScreen) return;
  std::array<std::int16_t, 5> w;
  if (coords16(std::array<float, 5>{x0, y0, x1, y1, colour}, w)) {
    screen.fillBox(Point16{w[0], w[1]}, Point16{w[2], w[3]}, w[4]);
    return;
  }
  screen.fillBox(clampCourseCoord(x0), clampCourseCoord(y0), clampCourseCoord(x1), clampCourseCoord(y1),
                 roundHalfEven(colour));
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
  for (int n = 1; n <= st.obstacleLoopEnd && n <= kArraySize; ++n) {
    st.i = static_cast<float>(n);
    const auto k = static_cast<std::size_t>(n);
    st.rx1 = store(static_cast<LD>(st.obstX1[k]) - st.scroll);
    st.rx2 = store(static_cast<LD>(st.obstX2[k]) - st.scroll);
    st.ry1 = st.obstY1[k];
    st.ry2 = st.obstY2[k];
    if (st.rx1 < 110) st.rx1 = 110;
    if (st.rx2 < 110) st.rx2 = 110;
    if (st.drawnX1[k] < st.rx1) box(screen, st.drawnX1[k], st.drawnY1[k], st.rx1, st.drawnY2[k], 9);
    if (st.drawnX2[k] > st.rx2) box(screen, st.drawnX2[k], st.drawnY1[k], st.rx2, st.drawnY2[k], 9);
    box(screen, st.rx1, st.ry1, st.rx2, st.ry2, st.obstColor[k]);
    st.drawnX1[k] = st.rx1;
    st.drawnY1[k] = st.ry1;
    st.drawnX2[k] = st.rx2;
    st.drawnY2[k] = st.ry2;
  }
  verticalLine(screen, st.finishX, 9);
  st.finishX = store(static_cast<LD>(st.courseLength) - st.scroll);
  verticalLine(screen, st.finishX, 4);
}

}  // namespace marevol
