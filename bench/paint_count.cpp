/*
 * Counts a frame's pixel writes by working them out from geometry, without drawing the frame
 * itself. framePaint takes the race state from before and after a frame and adds up separate
 * layers, each built from clipped boxes, raster lines or text cells. Overlaps count again, since
 * the result is writes and not distinct pixels. Boat strings are the exception to pure geometry:
 * they are run on a scratch screen to find the pen, and their counts are cached. The two timing
 * functions at the end turn such counts, or whole screens, into memset time.
 */
#include "bench/paint_count.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

#include "display/course_view.hpp"
#include "display/wind_arrow.hpp"
#include "machine/numbers.hpp"
#include "machine/turtle.hpp"
#include "state/race_rules.hpp"

namespace marevol::bench {

namespace {

constexpr int kW = kScreenWidth, kH = kScreenHeight;

// Corners may come in either order and both edges count: (10,160) to (30,100) gives 21 x 61 = 1281
// pixels, and a box of zero height still gives one row.
std::int64_t boxPixels(long double x0, long double y0, long double x1, long double y1) {
  int xl = toCoord(x0), xh = toCoord(x1), yl = toCoord(y0), yh = toCoord(y1);
  if (xl > xh) std::swap(xl, xh);
  if (yl > yh) std::swap(yl, yh);
  // A box wholly off screen ends with its low edge above its high edge, as x 700..720 becomes
  // 700..639, which the next test turns into 0.
  xl = std::max(xl, 0), xh = std::min(xh, kW - 1), yl = std::max(yl, 0), yh = std::min(yh, kH - 1);
  if (xl > xh || yl > yh) return 0;
  return static_cast<std::int64_t>(xh - xl + 1) * (yh - yl + 1);
}

std::int64_t courseBox(long double x0, long double y0, long double x1, long double y1) {
  return boxPixels(clampCourseCoord(x0), clampCourseCoord(y0), clampCourseCoord(x1), clampCourseCoord(y1));
}

bool onScreen(int x, int y) { return x >= 0 && x < kW && y >= 0 && y < kH; }

// Pixels a raster line sets: one per step along its longer axis, those on screen.
std::int64_t linePixels(Point16 a, Point16 b) {
  const int dx = b.x - a.x, dy = b.y - a.y;
  const int steps = std::max(std::abs(dx), std::abs(dy));
  // With both ends on screen every point between them is too, so no walk is needed; (0,0) to (3,1)
  // gives 3 steps and 4 pixels.
  if (onScreen(a.x, a.y) && onScreen(b.x, b.y)) return steps + 1;
  std::int64_t n = 0;
  for (int s = 0; s <= steps; ++s) {
    const double t = steps == 0 ? 0.0 : static_cast<double>(s) / steps;
    const int x = a.x + static_cast<int>(std::lround(dx * t));
    const int y = a.y + static_cast<int>(std::lround(dy * t));
    n += onScreen(x, y);
  }
  return n;
}

std::int64_t fullHeightLine(long double x) {
  const int cx = toCoord(clampCourseCoord(x));
  return cx >= 0 && cx < kW ? kH : 0;
}

// Pixels drawn by a turtle string: the pen positions around each drawing move
// are found by carrying out the string up to that move on a scratch screen.
std::int64_t turtlePixels(const std::string& commands) {
  // The count depends on the string alone, because every run starts from the same turtle state and
  // pen position. Caching matters because each drawing move reruns the string from its beginning
  // twice.
  static std::unordered_map<std::string, std::int64_t> cache;
  if (auto it = cache.find(commands); it != cache.end()) return it->second;
  static Screen scratch;
  auto penAfter = [&](std::size_t length) {
    scratch.turtle() = TurtleState{};
    scratch.setCursor(Point16{320, 100});
    drawTurtle(scratch, std::string_view(commands).substr(0, length));
    return scratch.cursor();
  };
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  std::int64_t total = 0;
  std::size_t i = 0;
  const std::size_t n = commands.size();
  while (i < n) {
    const std::size_t start = i;
    bool blank = false;
    if (commands[i] == 'B') {
      blank = true;
      ++i;
    }
    const char c = commands[i++];
    bool draws = false;
    if (c == 'T') {
      ++i;  // 'A'
      if (i < n && (commands[i] == '-' || commands[i] == '+')) ++i;
      while (i < n && isDigit(commands[i])) ++i;
    } else if (c == 'C') {
      while (i < n && isDigit(commands[i])) ++i;
    } else if (c == 'M') {
      while (i < n && (isDigit(commands[i]) || commands[i] == '-' || commands[i] == '+' || commands[i] == ',')) ++i;
      draws = !blank;
    } else {
      while (i < n && isDigit(commands[i])) ++i;
      // Any other letter is taken as a move with an optional number. The number is only skipped
      // here: the length comes from the pen positions, which already reflect the commands before
      // it.
      draws = !blank;
    }
    // Joined moves both count their shared point, so two on-screen moves of 5 steps give 6 + 6 =
    // 12.
    if (draws) total += linePixels(penAfter(start), penAfter(i));
  }
  cache.emplace(commands, total);
  return total;
}

// Pixels painted by the flood fill of each wind arrow, as drawn by the game.
constexpr std::array<int, 8> kArrowFill = {266, 242, 217, 245, 266, 306, 256, 227};

std::int64_t arrowPixels(float dir) {
  // The negated range test also rejects NaN, and a fraction such as 2.5 has no arrow, so the value
  // is a valid table index from here on.
  if (!(dir >= 0 && dir <= 7) || dir != std::floor(dir)) return 0;
  const WindArrow& a = kWindArrows[static_cast<std::size_t>(dir)];
  auto p = [](int x, int y) { return Point16{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}; };
  return linePixels(p(a.ax, a.ay), p(a.bx, a.by)) + linePixels(p(a.bx, a.by), p(a.cx, a.cy)) +
         linePixels(p(a.cx, a.cy), p(a.ax, a.ay)) + kArrowFill[static_cast<std::size_t>(dir)];
}

}  // namespace

std::int64_t coursePaint(const RaceState& st) {
  using LD = long double;
  std::int64_t n = 0;
  // Obstacles are numbered from 1, and the second test keeps the index within the arrays whatever
  // the count says.
  for (int i = 1; static_cast<float>(i) <= st.obstacleCount && i <= kArraySize; ++i) {
    const auto k = static_cast<std::size_t>(i);
    float rx1 = store(static_cast<LD>(st.obstX1[k]) - st.scroll);
    float rx2 = store(static_cast<LD>(st.obstX2[k]) - st.scroll);
    // Column 110 is the left limit of the course. An obstacle wholly left of it collapses to that
    // one column and still counts there.
    if (rx1 < 110) rx1 = 110;
    if (rx2 < 110) rx2 = 110;
    if (st.drawnX1[k] < rx1) n += courseBox(st.drawnX1[k], st.drawnY1[k], rx1, st.drawnY2[k]);
    // The strip uncovered on the right when the scroll grows: from a drawn edge of 300 to a new
    // edge of 296 it covers columns 296 to 300, and 296 counts again in the box below. The line
    // above handles the left edge when the scroll shrinks.
    if (st.drawnX2[k] > rx2) n += courseBox(st.drawnX2[k], st.drawnY1[k], rx2, st.drawnY2[k]);
    n += courseBox(rx1, st.obstY1[k], rx2, st.obstY2[k]);
  }
  return n;
}

PaintCount framePaint(const RaceState& before, const RaceState& after, const FrameRecord& record) {
  using LD = long double;
  PaintCount c;
  c.course = coursePaint(before);
  c.finish =
      fullHeightLine(before.finishX) + fullHeightLine(store(static_cast<LD>(before.courseLength) - before.scroll));
  if (record.windTurned) c.wind = arrowPixels(before.windDir) + arrowPixels(after.windDir);
  // The panel bars: red from row 160 up by h, yellow from there to row 100.
  const float fuel = before.fuel <= 0 ? 0.0f : before.fuel;
  // Without fuel the motor counts as off, whatever the state still holds.
  const float motorOn = before.fuel <= 0 ? 0.0f : before.motorOn;
  const LD heights[3] = {static_cast<LD>(before.windStrength) * 5, static_cast<LD>(before.speed) * 5,
                         static_cast<LD>(fuel) / 10};
  const int lefts[3] = {10, 40, 70};
  for (int b = 0; b < 3; ++b) {
    const int left = lefts[b];
    // A height of 30 puts topY at 130, so red and yellow take 31 rows each and share row 130: 21 x
    // 62 = 1302 pixels. A negative speed puts topY below row 160, and both boxes then reach down
    // to it.
    const int topY = static_cast<std::int16_t>(160 + toCoord(-heights[b]));
    const int right = left + 20;
    c.panel += boxPixels(left, 160, right, topY) + boxPixels(right, topY, left, 100);
  }
  std::size_t glyphs = 9 + 4 + 7 + printedNumberText(before.lives).size();
  if (motorOn == 1 || motorOn == 0) glyphs += 3;
  // The wind's name counts only on these two dice values; the clamp keeps the index within 0 to
  // 10.
  if (after.dice == kDiceWindWeakens || after.dice == kDiceWindFreshens) {
    const auto index = static_cast<std::size_t>(clampWhole(roundHalfEven(after.windStrength), 0, 10));
    glyphs += after.windNames[index].size();
  }
  c.text = static_cast<std::int64_t>(glyphs) * 64;
  // The old boat comes from the state before the frame and the new one from the state after it.
  // The colour prefixes add no pixels.
  c.boat = turtlePixels("C9" + before.lastBoatCmd) + turtlePixels("C4" + after.boatCmd + "C15" + after.sailCmdFull);
  return c;
}

double memsetBoundNs(const std::vector<std::int64_t>& pixelsPerFrame, double seconds) {
  // An empty sequence would leave the frame count at zero for the final division.
  if (pixelsPerFrame.empty()) return 0;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kW) * kH, 0);
  std::uint8_t* const base = buffer.data();
  const auto rows = static_cast<std::size_t>(kH);
  std::size_t row = 0;
  int colour = 0;
  std::uint64_t frames = 0;
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  double elapsed = 0;
  do {
    for (const std::int64_t pixels : pixelsPerFrame) {
      colour = (colour + 1) & 15;
      // A count is split into rows: 1500 pixels become memsets of 640, 640 and 220 bytes. The row
      // carries over between frames and wraps at the last one, so writes stay inside the buffer.
      for (std::int64_t left = pixels; left > 0; left -= kW) {
        std::memset(base + row * kW, colour, static_cast<std::size_t>(std::min<std::int64_t>(left, kW)));
        row = row + 1 == rows ? 0 : row + 1;
      }
      // Makes the compiler treat the buffer as read here, so it cannot drop writes that later ones
      // overwrite.
      benchmark::ClobberMemory();
    }
    frames += pixelsPerFrame.size();
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < seconds);
  benchmark::DoNotOptimize(base);
  return elapsed * 1e9 / static_cast<double>(frames);
}

double screenMemsetNs(double seconds) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kW) * kH, 0);
  using Clock = std::chrono::steady_clock;
  std::uint64_t calls = 0;
  int colour = 0;
  const auto start = Clock::now();
  double elapsed = 0;
  do {
    // The clock is read once per 1000 calls, which keeps its own cost out of the average.
    for (int i = 0; i < 1000; ++i) {
      colour = (colour + 1) & 15;
      std::memset(buffer.data(), colour, buffer.size());
      benchmark::ClobberMemory();
    }
    calls += 1000;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < seconds);
  benchmark::DoNotOptimize(buffer.data());
  return elapsed * 1e9 / static_cast<double>(calls);
}

}  // namespace marevol::bench
