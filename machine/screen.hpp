// The one display surface: a 640 x 200 frame buffer of colour numbers 0..15, a
// 16-entry palette, 80 x 25 text cells of 8 x 8 pixels over the same pixels,
// the graphics cursor (which is also the turtle's pen) and the drawing primitives.
// Every pixel an operation sets is exact: line raster rule, clipping, run-based
// four-connected flood fill, point rounding (halves to even, 16-bit wrap).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "machine/write_stamps.hpp"

namespace marevol {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 200;
static_assert(StampedPixels::kWidth == kScreenWidth && StampedPixels::kHeight == kScreenHeight);
inline constexpr int kTextRows = 25;
inline constexpr int kTextColumns = 80;

// Standard RGBI display colours, indexed by display colour number.
struct Rgb {
  std::uint8_t r, g, b;
};
extern const std::array<Rgb, 16> kDisplayColours;

// A point after rounding: 16-bit signed screen coordinates (may lie off screen).
struct Point16 {
  std::int16_t x = 0, y = 0;
  friend bool operator==(const Point16&, const Point16&) = default;
};

// Turtle state that lives with the screen (the pen position is the graphics
// cursor). Reset by setGraphicsMode and clearScreen; the remainders are set to
// one half by every operation that takes a point.
struct TurtleState {
  std::uint8_t rx = 128, ry = 128;  // sub-pixel remainders in 1/256 pixel
  bool turned = false;              // false: no turn set, steps are used unchanged
  float c = 1.0f, kx = 0.0f, ky = 0.0f;
  int scale = 0;  // 0: no scale set; else 1..255 quarter pixels
};

class TurtleCache;  // machine/turtle_cache.hpp

// Where a screen keeps its turtle cache, made when first asked for. What the
// cache holds is valid for any screen but is no part of what a screen shows:
// a copy of a screen starts without one and an assignment keeps its own, so
// that copying a screen (snapshots, searches) costs no more than before.
class TurtleCacheSlot {
 public:
  TurtleCacheSlot();
  ~TurtleCacheSlot();
  TurtleCacheSlot(const TurtleCacheSlot&) noexcept;
  TurtleCacheSlot& operator=(const TurtleCacheSlot&) noexcept { return *this; }
  TurtleCache& get() { return cache_ ? *cache_ : make(); }

 private:
  TurtleCache& make();
  std::unique_ptr<TurtleCache> cache_;
};

// Receives every character printed on the screen (code page 437) and every line end.
class TextEcho {
 public:
  virtual ~TextEcho() = default;
  virtual void echoText(std::string_view cp437) = 0;
  virtual void echoLineEnd() = 0;
};

class Screen {
 public:
  Screen();

  // --- mode and colours ---
  void setGraphicsMode();
  void clearScreen();
  // Either argument may be omitted. Values outside 0..15 end the program with
  // "Illegal function call".
  void setColours(std::optional<long double> foreground, std::optional<long double> background);

  // --- drawing (coordinates are numbers: rounded half to even, kept in 16 bits;
  //     colour arguments follow the colour-argument rule and are never refused) ---
  void drawLine(long double x0, long double y0, long double x1, long double y1, long double colour);
  void drawLineTo(long double x1, long double y1, long double colour);  // from the cursor
  void drawBox(long double x0, long double y0, long double x1, long double y1, long double colour);
  void fillBox(long double x0, long double y0, long double x1, long double y1, long double colour);
  // Second corner relative to the first (which has just become the cursor).
  void fillBoxRelative(long double x0, long double y0, long double dx, long double dy, long double colour);
  // First corner is the graphics cursor.
  void fillBoxFromCursor(long double x1, long double y1, long double colour);
  void floodFill(long double x, long double y, long double paintColour, long double borderColour);

  // --- the same drawing with whole numbers: points and colour arguments that
  //     are already 16-bit whole numbers, as the forms above take them after
  //     rounding; for callers whose numbers are whole (no extended precision) ---
  void drawLine(Point16 a, Point16 b, std::int16_t colour);
  void fillBox(Point16 a, Point16 b, std::int16_t colour);
  // The second corner is the first plus (dx, dy) in 16-bit arithmetic.
  void fillBoxRelative(Point16 a, std::int16_t dx, std::int16_t dy, std::int16_t colour);
  void fillBoxFromCursor(Point16 b, std::int16_t colour);

  // --- a run of boxes ---
  // A box of a run: its corners and its colour argument, as fillBox takes them.
  struct BoxFill {
    Point16 a, b;
    std::int16_t colour;
  };
  // Fills the boxes in order, as fillBox fills them, but leaves the cursor
  // and the drawing colour as they are. When the run (as clipped to the
  // screen, with its colours) is the one filled by the last call and no pixel
  // of it has been written since, the screen already holds what filling it
  // would leave, and nothing is written: a caller that draws the same boxes
  // frame after frame writes them once.
  void fillBoxRun(const BoxFill* boxes, std::size_t count);
  static constexpr std::size_t kBoxRunCapacity = 96;

  // Colour number at the pixel, or -1 off screen. Does not move the cursor.
  int pixelColour(long double x, long double y) const;
  int cursorX() const { return cursor_.x; }
  int cursorY() const { return cursor_.y; }

  // --- text ---
  // Rows 1..25, columns 1..80; an omitted argument keeps its value.
  void locateText(std::optional<long double> row, std::optional<long double> column);
  // The same with both arguments as ints, as most callers have them: no
  // rounding; values outside the ranges are refused by the form above.
  void locateText(int row, int column) {
    if (row >= 1 && row <= kTextRows && column >= 1 && column <= kTextColumns) {
      textRow_ = row;
      textColumn_ = column;
    } else {
      locateText(std::optional<long double>(row), std::optional<long double>(column));
    }
  }
  // Fractional numbers take the rounding form, never a cut to int.
  void locateText(long double row, long double column) = delete;
  void printText(std::string_view cp437, bool endLine);
  // Decimal text of a whole number with its sign position and a trailing blank.
  void printNumber(long double value, bool endLine);
  int textRow() const { return textRow_; }
  int textColumn() const { return textColumn_; }

  // --- low level, for the turtle and the backends ---
  // Reduces a colour argument: -1 is the foreground colour (for a fill border:
  // the paint colour), else the low eight bits, above 15 acting as 15.
  int colourArgument(long double colour) const;
  // The same for an argument that is already a 16-bit whole number.
  int colourArgument(std::int16_t colour) const;
  // Sets the cursor to an absolute point and the turtle remainders to one half.
  Point16 takePoint(long double x, long double y);
  Point16 takePoint(Point16 p);
  // A clipped line by the raster rule between two 16-bit points in colour 0..15.
  void rasterLine(Point16 a, Point16 b, int colour);
  void setCursor(Point16 p) { cursor_ = p; }
  Point16 cursor() const { return cursor_; }
  int drawingColour() const { return drawingColour_; }
  void setDrawingColour(int c) { drawingColour_ = c; }
  int foregroundColour() const { return foreground_; }
  TurtleState& turtle() { return turtle_; }
  const TurtleState& turtle() const { return turtle_; }
  // The turtle strings drawn on this screen, worked out (see drawTurtle).
  TurtleCache& turtleCache() { return turtleCache_.get(); }

  const std::uint8_t* pixels() const { return pixels_.data(); }
  int paletteEntry0() const { return palette0_; }
  // Display colour number of a colour number through the palette.
  int displayColour(int colourNumber) const { return colourNumber == 0 ? palette0_ : colourNumber; }

  void setEcho(TextEcho* echo) { echo_ = echo; }

 private:
  void resetCursorAndTurtle();
  // Stamps the text cursor's row from its column on for `cells` cells (which
  // fit in the row) and gives the upper left pixel of the first.
  std::uint8_t* writeTextCells(int cells);
  void drawGlyph(unsigned char ch);
  // printText of text that does not fit in the rest of its row: a character
  // that would stand past column 80 goes to the next row first.
  void printWrapping(std::string_view cp437);
  void newLine();

  // Written only through its stamping writes (see StampedPixels).
  StampedPixels pixels_;
  // The last run of boxes filled, clipped, with its colour numbers, and the
  // write that ended it; `runHeld_` while the screen may still hold it.
  struct FilledRect {
    std::int16_t xl, yl, xh, yh;
    std::uint8_t colour;
    bool operator==(const FilledRect&) const = default;
  };
  std::array<FilledRect, kBoxRunCapacity> lastRun_{};
  std::size_t lastRunSize_ = 0;
  std::uint64_t lastRunClock_ = 0;
  bool runHeld_ = false;
  int palette0_ = 0;
  int drawingColour_ = 15;
  int foreground_ = 15;
  int textRow_ = 1, textColumn_ = 1;
  Point16 cursor_{320, 100};
  TurtleState turtle_;
  TurtleCacheSlot turtleCache_;
  TextEcho* echo_ = nullptr;

  // Scratch storage of the flood fill, kept between calls so that a fill does
  // not allocate.
  struct FillEntry {
    std::int16_t xa, xb, y, d;
  };
  std::vector<FillEntry> fillQueue_;
};

}  // namespace marevol
