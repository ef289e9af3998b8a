#include "machine/screen.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "machine/fatal.hpp"
#include "machine/numbers.hpp"

namespace marevol {

const std::array<Rgb, 16> kDisplayColours = {{
    {0, 0, 0},        // 0 black
    {0, 0, 170},      // 1 blue
    {0, 170, 0},      // 2 green
    {0, 170, 170},    // 3 cyan
    {170, 0, 0},      // 4 red
    {170, 0, 170},    // 5 magenta
    {170, 85, 0},     // 6 brown
    {170, 170, 170},  // 7 light grey
    {85, 85, 85},     // 8 dark grey
    {85, 85, 255},    // 9 light blue
    {85, 255, 85},    // 10 light green
    {85, 255, 255},   // 11 light cyan
    {255, 85, 85},    // 12 light red
    {255, 85, 255},   // 13 light magenta
    {255, 255, 85},   // 14 yellow
    {255, 255, 255},  // 15 white
}};

namespace {

constexpr int kMaxX = kScreenWidth - 1;
constexpr int kMaxY = kScreenHeight - 1;
constexpr std::size_t kPixelCount = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;

// The flood fill gives up with "Out of memory" when more runs than this wait
// at once. A fill of any real picture stays far below it.
constexpr std::size_t kFillQueueLimit = std::size_t{1} << 20;
constexpr std::size_t kFillQueueInitial = 256;

bool onScreen(int x, int y) { return x >= 0 && x <= kMaxX && y >= 0 && y <= kMaxY; }

// A text position or text colour as given: rounded half to even, and refused
// with "Illegal function call" unless it lies in lo..hi.
int checkedWhole(long double v, int lo, int hi) {
  if (!std::isfinite(v)) throw FatalError(kIllegalFunctionCall);
  long double r = roundHalfEven(v);
  if (r < lo || r > hi) throw FatalError(kIllegalFunctionCall);
  return static_cast<int>(smallWholeToInt(r));  // not a direct conversion, which switches the x87 rounding mode
}

// The colour number of a 16-bit colour argument other than -1: its low eight
// bits, anything above 15 acting as 15.
int reduceColour(std::int16_t v) {
  int low = static_cast<std::uint16_t>(v) & 0xFF;
  return low > 15 ? 15 : low;
}

// Rounds the quotient num / den to the nearest integer, halves away from zero.
std::int64_t roundQuotientAway(std::int64_t num, std::int64_t den) {
  bool negative = (num < 0) != (den < 0);
  std::int64_t n = num < 0 ? -num : num;
  std::int64_t d = den < 0 ? -den : den;
  std::int64_t q = (2 * n + d) / (2 * d);
  return negative ? -q : q;
}

// The share of `delta` (the other axis' extent of the line) that belongs to a
// move of `step` along an axis of extent `span`: delta * step / span, with the
// quotient delta / span split into its truncated whole part (multiplied
// exactly) and its remainder (whose share is rounded half away from zero).
std::int64_t clipShare(std::int64_t delta, std::int64_t step, std::int64_t span) {
  std::int64_t whole = delta / span;  // truncates toward zero
  std::int64_t rest = delta % span;
  return whole * step + roundQuotientAway(rest * step, span);
}

enum : unsigned { kLeft = 1, kRight = 2, kAbove = 4, kBelow = 8 };

unsigned outCode(std::int64_t x, std::int64_t y) {
  unsigned c = 0;
  if (x < 0) c |= kLeft;
  if (x > kMaxX) c |= kRight;
  if (y < 0) c |= kAbove;
  if (y > kMaxY) c |= kBelow;
  return c;
}

// Cuts the line to the screen rectangle; false when nothing of it is visible.
bool clipLine(std::int64_t& x0, std::int64_t& y0, std::int64_t& x1, std::int64_t& y1) {
  // Each pass puts one end point onto an edge it lay beyond, so a line
  // needs at most four passes; the bound only guards the loop.
  for (int pass = 0; pass < 16; ++pass) {
    unsigned c0 = outCode(x0, y0);
    unsigned c1 = outCode(x1, y1);
    if ((c0 | c1) == 0) return true;
    if ((c0 & c1) != 0) return false;
    bool moveFirst = c0 != 0;
    std::int64_t& mx = moveFirst ? x0 : x1;
    std::int64_t& my = moveFirst ? y0 : y1;
    std::int64_t ox = moveFirst ? x1 : x0;
    std::int64_t oy = moveFirst ? y1 : y0;
    unsigned c = moveFirst ? c0 : c1;
    if (c & (kLeft | kRight)) {
      std::int64_t edge = (c & kLeft) ? 0 : kMaxX;
      my = my + clipShare(oy - my, edge - mx, ox - mx);
      mx = edge;
    } else {
      std::int64_t edge = (c & kAbove) ? 0 : kMaxY;
      mx = mx + clipShare(ox - mx, edge - my, oy - my);
      my = edge;
    }
  }
  return false;
}

// True when any of the n bytes at p differs from value.
bool anyDiffers(const std::uint8_t* p, int n, std::uint8_t value) {
  const std::uint64_t pattern = 0x0101010101010101ull * value;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    if (word != pattern) return true;
  }
  for (; i < n; ++i) {
    if (p[i] != value) return true;
  }
  return false;
}

// Index of the first byte equal to value in p[from..to], or to + 1.
int findFrom(const std::uint8_t* row, int from, int to, std::uint8_t value) {
  if (from > to) return to + 1;
  const void* hit = std::memchr(row + from, value, static_cast<std::size_t>(to - from + 1));
  if (hit == nullptr) return to + 1;
  return static_cast<int>(static_cast<const std::uint8_t*>(hit) - row);
}

// Index of the last byte equal to value in row[0..to], or -1. Scans eight
// bytes at a time: a word holds the value when the word XOR the repeated
// value has a zero byte.
int findBackFrom(const std::uint8_t* row, int to, std::uint8_t value) {
  const std::uint64_t pattern = 0x0101010101010101ull * value;
  int i = to;
  while (i >= 7) {
    std::uint64_t word;
    std::memcpy(&word, row + i - 7, 8);
    const std::uint64_t x = word ^ pattern;
    if (((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0) break;
    i -= 8;
  }
  for (; i >= 0; --i) {
    if (row[i] == value) return i;
  }
  return -1;
}

}  // namespace

Screen::Screen() { setGraphicsMode(); }

void Screen::resetCursorAndTurtle() {
  cursor_ = Point16{320, 100};
  turtle_ = TurtleState{};
}

// --- mode and colours ---

void Screen::setGraphicsMode() {
  std::memset(pixels_.writeAll(), 0, kPixelCount);
  palette0_ = 0;
  drawingColour_ = 15;
  foreground_ = 15;
  textRow_ = 1;
  textColumn_ = 1;
  resetCursorAndTurtle();
}

void Screen::clearScreen() {
  std::memset(pixels_.writeAll(), 0, kPixelCount);
  drawingColour_ = foreground_;
  textRow_ = 1;
  textColumn_ = 1;
  resetCursorAndTurtle();
}

void Screen::setColours(std::optional<long double> foreground, std::optional<long double> background) {
  // Both arguments are checked before either takes effect.
  std::optional<int> fg, bg;
  if (foreground) fg = checkedWhole(*foreground, 0, 15);
  if (background) bg = checkedWhole(*background, 0, 15);
  if (fg) foreground_ = *fg;
  if (bg) palette0_ = *bg;
}

// --- points and colours ---

// The argument is first rounded and kept in 16 bits like a coordinate, so
// 65535 counts as -1 and 65536 + 3 as 3; it is never refused.
int Screen::colourArgument(long double colour) const { return colourArgument(toCoord(colour)); }

int Screen::colourArgument(std::int16_t colour) const {
  if (colour == -1) return foreground_;
  return reduceColour(colour);
}

Point16 Screen::takePoint(long double x, long double y) { return takePoint(Point16{toCoord(x), toCoord(y)}); }

Point16 Screen::takePoint(Point16 p) {
  cursor_ = p;
  turtle_.rx = 128;
  turtle_.ry = 128;
  return cursor_;
}

int Screen::pixelColour(long double x, long double y) const {
  // The game reads pixels at whole coordinates on the screen (the probes' pen
  // positions), which need no rounding: converted through double (an SSE
  // conversion; a direct one switches the x87 rounding mode), such a value
  // reads back unchanged, and any other value does not.
  if (x >= 0 && x <= kMaxX && y >= 0 && y <= kMaxY) {
    const auto wx = static_cast<int>(static_cast<double>(x));
    const auto wy = static_cast<int>(static_cast<double>(y));
    if (static_cast<long double>(wx) == x && static_cast<long double>(wy) == y) {
      return pixels_.at(wx, wy);
    }
  }
  const int px = toCoord(x);
  const int py = toCoord(y);
  if (!onScreen(px, py)) return -1;
  return pixels_.at(px, py);
}

// --- lines and boxes ---

namespace {

// Sets n >= 1 pixels `step` bytes apart from p on, four per pass. The walk
// uses offsets from p, so no pointer past the last pixel is ever formed.
void strideRun(std::uint8_t* p, int n, std::ptrdiff_t step, std::uint8_t c) {
  std::ptrdiff_t at = 0;
  for (; n >= 4; n -= 4, at += 4 * step) {
    p[at] = c;
    p[at + step] = c;
    p[at + 2 * step] = c;
    p[at + 3 * step] = c;
  }
  for (; n > 0; --n, at += step) p[at] = c;
}

// Sets the n >= 1 bytes of a horizontal line from p on: eight at a time, the
// last eight ending on the last byte (overlapping the ones before), shorter
// lines one at a time.
void horizontalRun(std::uint8_t* p, int n, std::uint8_t c) {
  if (n < 8) {
    strideRun(p, n, 1, c);
    return;
  }
  const std::uint64_t word = 0x0101010101010101ull * c;
  for (int i = 0; i + 8 < n; i += 8) std::memcpy(p + i, &word, 8);
  std::memcpy(p + n - 8, &word, 8);
}

// The raster rule's walk along the long axis from p: `n` steps of `along`
// bytes, each adding `across` bytes as well when the error term says so; the
// error starts at 4 * shortSpan - longSpan. The step across is chosen with a
// mask rather than a branch, whose outcome would change from pixel to pixel.
void walkLine(std::uint8_t* p, int n, std::ptrdiff_t along, std::ptrdiff_t across, int longSpan, int shortSpan,
              std::uint8_t c) {
  int e = 4 * shortSpan - longSpan;
  std::ptrdiff_t at = 0;
  p[0] = c;
  for (int i = 0; i < n; ++i) {
    const int step = -static_cast<int>(e >= 0);  // all ones when the walk steps across
    at += along + (across & step);
    e += 4 * shortSpan - ((4 * longSpan) & step);
    p[at] = c;
  }
}

}  // namespace

void Screen::rasterLine(Point16 a, Point16 b, int colour) {
  int x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
  // Lines with both ends on the screen (nearly all of the game's) need no clipping.
  const bool inside = static_cast<unsigned>(x0) <= kMaxX && static_cast<unsigned>(x1) <= kMaxX &&
                      static_cast<unsigned>(y0) <= kMaxY && static_cast<unsigned>(y1) <= kMaxY;
  if (!inside) {
    std::int64_t cx0 = x0, cy0 = y0, cx1 = x1, cy1 = y1;
    if (!clipLine(cx0, cy0, cx1, cy1)) return;
    // Now on the screen.
    x0 = static_cast<int>(cx0);
    y0 = static_cast<int>(cy0);
    x1 = static_cast<int>(cx1);
    y1 = static_cast<int>(cy1);
  }
  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int top = std::min(y0, y1);
  // The upper left corner of the line's rectangle.
  std::uint8_t* const corner = pixels_.writeRect(x0, top, x1, std::max(y0, y1));
  const auto c = static_cast<std::uint8_t>(colour);
  const int dx = x1 - x0;
  const int dy = y1 >= y0 ? y1 - y0 : y0 - y1;
  const std::ptrdiff_t rowStep = y1 >= y0 ? kScreenWidth : -kScreenWidth;
  std::uint8_t* const p = corner + static_cast<std::size_t>(y0 - top) * kScreenWidth;
  if (dy == 0) {
    // Horizontal (a single pixel included).
    horizontalRun(p, dx + 1, c);
  } else if (dx == 0) {
    // Vertical: the same pixels from either end, so from the upper one.
    strideRun(corner, dy + 1, kScreenWidth, c);
  } else if (dx == dy) {
    // 45 degrees: every step moves one pixel right and one row.
    strideRun(p, dx + 1, rowStep + 1, c);
  } else if (dy < dx) {
    // Flat: y steps once the exact line is a quarter pixel past the current row.
    walkLine(p, dx, 1, rowStep, dx, dy, c);
  } else {
    // Steep: the same rule with x and y exchanged.
    walkLine(p, dy, rowStep, 1, dy, dx, c);
  }
}

void Screen::drawLine(long double x0, long double y0, long double x1, long double y1, long double colour) {
  const Point16 a{toCoord(x0), toCoord(y0)};
  const Point16 b{toCoord(x1), toCoord(y1)};
  drawLine(a, b, toCoord(colour));
}

void Screen::drawLine(Point16 a, Point16 b, std::int16_t colour) {
  takePoint(b);
  drawingColour_ = colourArgument(colour);
  rasterLine(a, b, drawingColour_);
}

void Screen::drawLineTo(long double x1, long double y1, long double colour) {
  Point16 a = cursor_;
  Point16 b = takePoint(x1, y1);
  drawingColour_ = colourArgument(colour);
  rasterLine(a, b, drawingColour_);
}

void Screen::drawBox(long double x0, long double y0, long double x1, long double y1, long double colour) {
  Point16 a = takePoint(x0, y0);
  Point16 b = takePoint(x1, y1);
  drawingColour_ = colourArgument(colour);
  rasterLine(a, Point16{b.x, a.y}, drawingColour_);
  rasterLine(Point16{b.x, a.y}, b, drawingColour_);
  rasterLine(b, Point16{a.x, b.y}, drawingColour_);
  rasterLine(Point16{a.x, b.y}, a, drawingColour_);
}

namespace {

// Sets `rows` rows of `width` bytes (1..640) to `value`, one screen row apart.
// Boxes are mostly narrow (the course's erase strips are a few pixels wide), so
// a row is written with plain stores of 16, 8, 4, 2 or 1 bytes, the last store of
// a row overlapping the one before it, instead of a memset call (or the string
// store instruction a compiler makes of it) whose start-up cost would outweigh
// a short row.
void fillRows(std::uint8_t* row, std::size_t width, std::size_t rows, std::uint8_t value) {
  const std::uint64_t word = 0x0101010101010101ull * value;
  const std::uint64_t pair[2] = {word, word};
  const auto half = static_cast<std::uint32_t>(word);
  auto eachRow = [&](auto&& write) {
    for (std::size_t y = 0; y < rows; ++y, row += kScreenWidth) write(row);
  };
  // Rows of up to 64 bytes (obstacles, panel bars) take a fixed number of
  // stores with no loop of their own.
  if (width > 64) {
    eachRow([&](std::uint8_t* p) {
      for (std::size_t i = 0; i + 16 < width; i += 16) std::memcpy(p + i, pair, 16);
      std::memcpy(p + width - 16, pair, 16);
    });
  } else if (width > 48) {
    eachRow([&](std::uint8_t* p) {
      std::memcpy(p, pair, 16);
      std::memcpy(p + 16, pair, 16);
      std::memcpy(p + 32, pair, 16);
      std::memcpy(p + width - 16, pair, 16);
    });
  } else if (width > 32) {
    eachRow([&](std::uint8_t* p) {
      std::memcpy(p, pair, 16);
      std::memcpy(p + 16, pair, 16);
      std::memcpy(p + width - 16, pair, 16);
    });
  } else if (width >= 16) {
    eachRow([&](std::uint8_t* p) {
      std::memcpy(p, pair, 16);
      std::memcpy(p + width - 16, pair, 16);
    });
  } else if (width >= 8) {
    eachRow([&](std::uint8_t* p) {
      std::memcpy(p, &word, 8);
      std::memcpy(p + width - 8, &word, 8);
    });
  } else if (width >= 4) {
    eachRow([&](std::uint8_t* p) {
      std::memcpy(p, &half, 4);
      std::memcpy(p + width - 4, &half, 4);
    });
  } else if (width >= 2) {
    const auto two = static_cast<std::uint16_t>(word);
    eachRow([&](std::uint8_t* p) {
      std::memcpy(p, &two, 2);
      p[width - 1] = value;
    });
  } else {
    // One column: every obstacle the course has scrolled past is drawn as one
    // at the panel's edge.
    eachRow([&](std::uint8_t* p) { p[0] = value; });
  }
}

// A box's pixels on the screen: false when none of it is.
bool clipBox(Point16 a, Point16 b, int& xl, int& yl, int& xh, int& yh) {
  xl = std::min<int>(a.x, b.x), xh = std::max<int>(a.x, b.x);
  yl = std::min<int>(a.y, b.y), yh = std::max<int>(a.y, b.y);
  if (xh < 0 || xl > kMaxX || yh < 0 || yl > kMaxY) return false;
  xl = std::max(xl, 0);
  xh = std::min(xh, kMaxX);
  yl = std::max(yl, 0);
  yh = std::min(yh, kMaxY);
  return true;
}

// Fills the pixels xl..xh, yl..yh (on the screen).
void fillClipped(StampedPixels& pixels, int xl, int yl, int xh, int yh, int colour) {
  const auto width = static_cast<std::size_t>(xh - xl + 1);
  fillRows(pixels.writeRect(xl, yl, xh, yh), width, static_cast<std::size_t>(yh - yl + 1),
           static_cast<std::uint8_t>(colour));
}

void fillRect(StampedPixels& pixels, Point16 a, Point16 b, int colour) {
  int xl, yl, xh, yh;
  if (clipBox(a, b, xl, yl, xh, yh)) fillClipped(pixels, xl, yl, xh, yh, colour);
}

}  // namespace

void Screen::fillBox(long double x0, long double y0, long double x1, long double y1, long double colour) {
  fillBox(Point16{toCoord(x0), toCoord(y0)}, Point16{toCoord(x1), toCoord(y1)}, toCoord(colour));
}

void Screen::fillBox(Point16 a, Point16 b, std::int16_t colour) {
  takePoint(b);
  drawingColour_ = colourArgument(colour);
  fillRect(pixels_, a, b, drawingColour_);
}

void Screen::fillBoxRelative(long double x0, long double y0, long double dx, long double dy, long double colour) {
  fillBoxRelative(Point16{toCoord(x0), toCoord(y0)}, toCoord(dx), toCoord(dy), toCoord(colour));
}

void Screen::fillBoxRelative(Point16 a, std::int16_t dx, std::int16_t dy, std::int16_t colour) {
  // The offset is a 16-bit value added to the first corner in 16-bit arithmetic.
  fillBox(a, Point16{static_cast<std::int16_t>(a.x + dx), static_cast<std::int16_t>(a.y + dy)}, colour);
}

void Screen::fillBoxFromCursor(long double x1, long double y1, long double colour) {
  fillBoxFromCursor(Point16{toCoord(x1), toCoord(y1)}, toCoord(colour));
}

void Screen::fillBoxFromCursor(Point16 b, std::int16_t colour) { fillBox(cursor_, b, colour); }

// --- a run of boxes ---

void Screen::fillBoxRun(const BoxFill* boxes, std::size_t count) {
  std::array<FilledRect, kBoxRunCapacity> run;
  std::size_t size = 0;
  auto fillRun = [&] {
    for (std::size_t j = 0; j < size; ++j) {
      const FilledRect& r = run[j];
      fillClipped(pixels_, r.xl, r.yl, r.xh, r.yh, r.colour);
    }
  };
  for (std::size_t i = 0; i < count; ++i) {
    int xl, yl, xh, yh;
    if (!clipBox(boxes[i].a, boxes[i].b, xl, yl, xh, yh)) continue;  // paints nothing
    if (size == kBoxRunCapacity) {
      // Too long to remember: every box filled in order, and nothing held.
      fillRun();
      for (std::size_t j = i; j < count; ++j)
        fillRect(pixels_, boxes[j].a, boxes[j].b, colourArgument(boxes[j].colour));
      runHeld_ = false;
      return;
    }
    run[size++] =
        FilledRect{static_cast<std::int16_t>(xl), static_cast<std::int16_t>(yl), static_cast<std::int16_t>(xh),
                   static_cast<std::int16_t>(yh), static_cast<std::uint8_t>(colourArgument(boxes[i].colour))};
  }
  if (runHeld_ && size == lastRunSize_ &&
      std::equal(run.begin(), run.begin() + static_cast<std::ptrdiff_t>(size), lastRun_.begin())) {
    bool untouched = true;
    for (std::size_t j = 0; j < size && untouched; ++j) {
      const FilledRect& r = run[j];
      untouched = pixels_.stamps().untouchedSince(lastRunClock_, r.xl, r.yl, r.xh, r.yh);
    }
    if (untouched) return;  // the pixels still hold what the run leaves
  }
  fillRun();
  std::copy(run.begin(), run.begin() + static_cast<std::ptrdiff_t>(size), lastRun_.begin());
  lastRunSize_ = size;
  lastRunClock_ = pixels_.stamps().clock();
  runHeld_ = true;
}

// --- flood fill ---
//
// Works on horizontal runs (maximal stretches without the border colour) with a
// first-in, first-out queue of (run, direction) entries. The queue is a ring
// buffer in fillQueue_ that keeps its storage from one fill to the next.

void Screen::floodFill(long double x, long double y, long double paintColour, long double borderColour) {
  Point16 seed = takePoint(x, y);
  const int paintNumber = colourArgument(paintColour);
  const std::int16_t borderArg = toCoord(borderColour);
  const int borderNumber = borderArg == -1 ? paintNumber : reduceColour(borderArg);
  drawingColour_ = paintNumber;
  if (!onScreen(seed.x, seed.y)) return;

  const auto paint = static_cast<std::uint8_t>(paintNumber);
  const auto border = static_cast<std::uint8_t>(borderNumber);
  if (pixels_.at(seed.x, seed.y) == border) return;
  std::uint8_t* const pixels = pixels_.writeAll();  // a fill may reach any pixel
  auto rowOf = [pixels](int row) { return pixels + static_cast<std::size_t>(row) * kScreenWidth; };

  if (fillQueue_.size() < kFillQueueInitial) fillQueue_.resize(kFillQueueInitial);
  std::size_t head = 0, count = 0;
  auto push = [&](int xa, int xb, int row, int d) {
    if (count == fillQueue_.size()) {
      if (count >= kFillQueueLimit) throw FatalError(kOutOfMemory);
      // Grow and straighten the ring so that the oldest entry comes first.
      std::rotate(fillQueue_.begin(), fillQueue_.begin() + static_cast<std::ptrdiff_t>(head), fillQueue_.end());
      head = 0;
      fillQueue_.resize(std::min(count * 2, kFillQueueLimit));
    }
    std::size_t tail = (head + count) % fillQueue_.size();
    fillQueue_[tail] = FillEntry{static_cast<std::int16_t>(xa), static_cast<std::int16_t>(xb),
                                 static_cast<std::int16_t>(row), static_cast<std::int16_t>(d)};
    ++count;
  };

  // The seed's run is painted and always explored both ways.
  {
    std::uint8_t* r = rowOf(seed.y);
    int xl = findBackFrom(r, seed.x, border) + 1;
    int xr = findFrom(r, seed.x, kMaxX, border) - 1;
    std::memset(r + xl, paint, static_cast<std::size_t>(xr - xl + 1));
    push(xl, xr, seed.y, -1);
    push(xl, xr, seed.y, +1);
  }

  while (count > 0) {
    const FillEntry entry = fillQueue_[head];
    head = (head + 1) % fillQueue_.size();
    --count;
    const int xa = entry.xa, xb = entry.xb, d = entry.d;
    const int ny = entry.y + d;
    if (ny < 0 || ny > kMaxY) continue;
    std::uint8_t* r = rowOf(ny);
    int xs = xa;
    while (true) {
      // Next pixel of xa..xb that is not a border pixel: the start of a run.
      while (xs <= xb && r[xs] == border) ++xs;
      if (xs > xb) break;
      // Only the first run can reach left of xs; later ones start after a border pixel.
      int rl = findBackFrom(r, xs - 1, border) + 1;
      int rr = findFrom(r, xs, kMaxX, border) - 1;
      const bool changed = anyDiffers(r + rl, rr - rl + 1, paint);
      const bool leftChanged = rl <= xa - 2 && anyDiffers(r + rl, xa - rl, paint);
      if (changed) {
        std::memset(r + rl, paint, static_cast<std::size_t>(rr - rl + 1));
        push(rl, rr, ny, d);
      }
      if (leftChanged) push(rl, xa - 1, ny, -d);
      if (rr >= xb + 2) push(xb + 2, rr, ny, -d);
      xs = rr + 2;  // rr + 1 is a border pixel or beyond the screen
    }
  }
}

// --- text position ---

void Screen::locateText(std::optional<long double> row, std::optional<long double> column) {
  std::optional<int> r, c;
  if (row) r = checkedWhole(*row, 1, kTextRows);
  if (column) c = checkedWhole(*column, 1, kTextColumns);
  if (r) textRow_ = *r;
  if (c) textColumn_ = *c;
}

}  // namespace marevol
