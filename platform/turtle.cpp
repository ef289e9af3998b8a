#include "platform/turtle.hpp"

#include <array>
#include <cmath>
#include <cstdint>

#include "platform/fatal.hpp"
#include "platform/numbers.hpp"

namespace marevol {

namespace {

// Single-precision pi/180, applied at extended precision.
constexpr float kDegreesToRadians = 0.017453292f;
// Pixel aspect correction: a horizontal unit is this fraction of a vertical one.
constexpr long double kAspect = 107.0L / 256.0L;

[[noreturn]] void refuse() { throw FatalError(kIllegalFunctionCall); }

bool isBlank(char ch) { return ch == ' ' || ch == '\t'; }
bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool isLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }
char upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

// How a command treats a number that is not written.
enum class Omitted {
  One,         // moves: the end of the string or a following letter means 1
  Zero,        // TA, M, P: 0 when any character follows, refused at the end
  Refused,     // A, C, S: refused at the end and before a letter
};

class Interpreter {
 public:
  Interpreter(Screen& screen, std::string_view text) : screen_(screen), text_(text) {}

  void run() {
    while (true) {
      skipBlanks();
      if (atEnd()) return;
      char cmd = upper(text_[pos_++]);
      switch (cmd) {
        case 'U': relativeUnits(0, -1); break;
        case 'D': relativeUnits(0, 1); break;
        case 'L': relativeUnits(-1, 0); break;
        case 'R': relativeUnits(1, 0); break;
        case 'E': relativeUnits(1, -1); break;
        case 'F': relativeUnits(1, 1); break;
        case 'G': relativeUnits(-1, 1); break;
        case 'H': relativeUnits(-1, -1); break;
        case 'M': move(); break;
        case 'B': blank_ = true; break;
        case 'N': noUpdate_ = true; break;
        case 'T':
          skipBlanks();
          if (atEnd() || upper(text_[pos_]) != 'A') refuse();
          ++pos_;
          setTurn(number(Omitted::Zero));
          break;
        case 'A': {
          int n = number(Omitted::Refused);
          if (n < 0 || n > 3) refuse();
          setTurn(90 * n);
          break;
        }
        case 'C':
          screen_.setDrawingColour(screen_.colourArgument(static_cast<std::int16_t>(number(Omitted::Refused))));
          break;
        case 'S': {
          int n = number(Omitted::Refused);
          if (n < 1 || n > 255) refuse();
          screen_.turtle().scale = n;
          break;
        }
        case 'P': paint(); break;
        default:
          // Includes "X": strings given by reference are not supported.
          refuse();
      }
    }
  }

 private:
  bool atEnd() const { return pos_ >= text_.size(); }
  void skipBlanks() {
    while (!atEnd() && isBlank(text_[pos_])) ++pos_;
  }

  // Reads a number: signs ("+" ignored, "-" negates what follows), then digits,
  // with blanks and tabs ignored throughout. The value wraps in 16 bits. At most
  // four digits, or five when they end the string.
  int number(Omitted omitted) {
    skipBlanks();
    if (atEnd()) {
      if (omitted == Omitted::One) return 1;
      refuse();
    }
    if (isLetter(text_[pos_])) {
      if (omitted == Omitted::One) return 1;
      if (omitted == Omitted::Zero) return 0;
      refuse();
    }
    bool negative = false;
    while (!atEnd() && (text_[pos_] == '+' || text_[pos_] == '-' || isBlank(text_[pos_]))) {
      if (text_[pos_] == '-') negative = !negative;
      ++pos_;
    }
    std::uint16_t value = 0;
    int digits = 0;
    while (!atEnd() && (isDigit(text_[pos_]) || isBlank(text_[pos_]))) {
      if (isDigit(text_[pos_])) {
        if (++digits > 5) refuse();
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(text_[pos_] - '0'));
      }
      ++pos_;
    }
    if (digits == 0 && atEnd()) refuse();  // signs only, and the string ends
    if (digits == 5 && !atEnd()) refuse();
    if (negative) value = static_cast<std::uint16_t>(0u - value);
    return static_cast<std::int16_t>(value);
  }

  void relativeUnits(int ux, int uy) {
    int n = number(Omitted::One);
    relative(static_cast<long>(ux) * n, static_cast<long>(uy) * n);
  }

  void move() {
    skipBlanks();
    bool isRelative = !atEnd() && (text_[pos_] == '+' || text_[pos_] == '-');
    int x = number(Omitted::Zero);
    skipBlanks();
    if (atEnd() || text_[pos_] != ',') refuse();
    ++pos_;
    int y = number(Omitted::Zero);
    if (isRelative) {
      relative(x, y);
      return;
    }
    Point16 target{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    if (!blank_) screen_.rasterLine(screen_.cursor(), target, screen_.drawingColour());
    if (!noUpdate_) {
      screen_.setCursor(target);
      screen_.turtle().rx = 128;
      screen_.turtle().ry = 128;
    }
    blank_ = noUpdate_ = false;
  }

  // One axis of a relative step: `value` pixels (already turned) added to the
  // pen coordinate `pen` with the sub-pixel remainder `rem` (updated in place).
  static std::int16_t advance(std::int16_t pen, long double value, std::uint8_t& rem) {
    const long double scaled = roundHalfEven(value * 256.0L);
    const std::int64_t fixed = (scaled > -kSmallWholeLimit && scaled < kSmallWholeLimit)
                                   ? smallWholeToInt(scaled)
                                   : static_cast<std::int64_t>(scaled);
    std::int64_t whole = fixed >= 0 ? fixed / 256 : -((-fixed + 255) / 256);
    auto fraction = static_cast<int>(fixed - whole * 256);  // 0..255
    int sum = rem + fraction;
    if (sum >= 256) {
      sum -= 256;
      ++whole;
    }
    rem = static_cast<std::uint8_t>(sum);
    return wrap16(static_cast<long double>(pen) + static_cast<long double>(whole));
  }

  void relative(long dx, long dy) {
    TurtleState& t = screen_.turtle();
    if (t.scale != 0) {
      dx = dx * t.scale / 4;  // integer division truncates toward zero
      dy = dy * t.scale / 4;
    }
    long double sx = static_cast<long double>(dx);
    long double sy = static_cast<long double>(dy);
    if (t.turned) {
      // A float times a whole step (under 2^23 after scaling) and the sum of two
      // such products are exact in the 64-bit significand.
      long double c = t.c, kx = t.kx, ky = t.ky;
      long double tx = sx * c + sy * ky;
      long double ty = sy * c + sx * kx;
      sx = tx;
      sy = ty;
    }
    Point16 pen = screen_.cursor();
    std::uint8_t rx = t.rx, ry = t.ry;
    Point16 target{advance(pen.x, sx, rx), advance(pen.y, sy, ry)};
    if (!blank_) screen_.rasterLine(pen, target, screen_.drawingColour());
    if (!noUpdate_) {
      screen_.setCursor(target);
      t.rx = rx;
      t.ry = ry;
    }
    blank_ = noUpdate_ = false;
  }

  void setTurn(int n) {
    if (n < 0) n += 360;
    if (n < 0 || n > 360) refuse();
    const TurnFactors& f = turnFactors(n);
    TurtleState& t = screen_.turtle();
    t.c = f.c;
    t.kx = f.kx;
    t.ky = f.ky;
    t.turned = true;
  }

  struct TurnFactors {
    float c, kx, ky;
  };

  // The factors of every whole turn 0..360, computed once: the game sets a turn
  // in every string it draws.
  static const TurnFactors& turnFactors(int n) {
    static const std::array<TurnFactors, 361> table = [] {
      std::array<TurnFactors, 361> out{};
      for (int d = 0; d <= 360; ++d) {
        const long double angle = static_cast<long double>(d) * static_cast<long double>(kDegreesToRadians);
        const long double s = std::sin(angle);
        out[static_cast<std::size_t>(d)] = {store(std::cos(angle)), store(-s * kAspect), store(s / kAspect)};
      }
      return out;
    }();
    return table[static_cast<std::size_t>(n)];
  }

  void paint() {
    int paintColour = number(Omitted::Zero);
    skipBlanks();
    if (atEnd() || text_[pos_] != ',') refuse();
    ++pos_;
    int border = number(Omitted::Zero);
    // The fill takes its seed as a point; the pen stays where it is and keeps
    // its sub-pixel remainders, since only absolute moves reset those.
    TurtleState& t = screen_.turtle();
    std::uint8_t rx = t.rx, ry = t.ry;
    Point16 pen = screen_.cursor();
    screen_.floodFill(pen.x, pen.y, paintColour, border);
    screen_.setCursor(pen);
    t.rx = rx;
    t.ry = ry;
    screen_.setDrawingColour(screen_.colourArgument(static_cast<std::int16_t>(paintColour)));
  }

  Screen& screen_;
  std::string_view text_;
  std::size_t pos_ = 0;
  bool blank_ = false;
  bool noUpdate_ = false;
};

}  // namespace

void drawTurtle(Screen& screen, std::string_view commands) { Interpreter(screen, commands).run(); }

}  // namespace marevol
