#include "machine/turtle.hpp"

#include <array>
#include <cmath>
#include <cstdint>

#include "machine/fatal.hpp"
#include "machine/numbers.hpp"

namespace marevol {

namespace {

// Single-precision pi/180, applied at extended precision.
constexpr float kDegreesToRadians = 0.017453292f;
// Pixel aspect correction: a horizontal unit is this fraction of a vertical one.
constexpr long double kAspect = 107.0L / 256.0L;

bool isBlank(char ch) { return ch == ' ' || ch == '\t'; }
bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool isLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }
char upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

// How a command treats a number that is not written.
enum class Omitted {
  One,      // moves: the end of the string or a following letter means 1
  Zero,     // TA, M, P: 0 when any character follows, refused at the end
  Refused,  // A, C, S: refused at the end and before a letter
};

// Thrown inside the interpreter at a faulty command; the caller finishes what
// came before it and then ends the program with "Illegal function call".
struct Refusal {};
[[noreturn]] void refuse() { throw Refusal{}; }

struct TurnFactors {
  float c, kx, ky;
};

// The factors of every whole turn 0..360, computed once: the game sets a turn
// in every string it draws.
const TurnFactors& turnFactors(int n) {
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

// A pen point on the screen, for a string that began at `origin`.
Point16 onScreen(PenPoint p, Point16 origin) {
  if (p.absolute) return Point16{p.x, p.y};
  return Point16{static_cast<std::int16_t>(origin.x + p.x), static_cast<std::int16_t>(origin.y + p.y)};
}

// Carries out the steps of a string on the screen as they come.
class ScreenSink {
 public:
  explicit ScreenSink(Screen& screen) : screen_(screen), origin_(screen.cursor()) {}

  void colour(std::int16_t argument) { screen_.setDrawingColour(screen_.colourArgument(argument)); }
  void line(PenPoint from, PenPoint to) {
    screen_.rasterLine(onScreen(from, origin_), onScreen(to, origin_), screen_.drawingColour());
  }
  // The fill takes its seed as a point, which sets the cursor and remainders;
  // the pen itself stays where it is with its remainders (only absolute moves
  // reset those), and finish() puts them back. Up to the fill the screen holds
  // the turtle state of this point of the string, which is what a fill that
  // runs out of memory leaves.
  void fill(PenPoint seed, const TurtleState& turtle, std::int16_t paint, std::int16_t border) {
    const Point16 pen = onScreen(seed, origin_);
    screen_.setCursor(pen);
    screen_.turtle() = turtle;
    screen_.floodFill(pen.x, pen.y, paint, border);
    screen_.setDrawingColour(screen_.colourArgument(paint));
  }
  void finish(PenPoint pen, const TurtleState& turtle) {
    screen_.setCursor(onScreen(pen, origin_));
    screen_.turtle() = turtle;
  }
  void replay(const TurtleOp& op) {
    switch (op.kind) {
      case TurtleOp::Kind::Colour: colour(op.first); break;
      case TurtleOp::Kind::Line: line(op.from, op.to); break;
      case TurtleOp::Kind::Fill: fill(op.from, op.turtle, op.first, op.second); break;
    }
  }

 private:
  Screen& screen_;
  Point16 origin_;
};

// Writes the steps of a string down instead.
class ProgramSink {
 public:
  explicit ProgramSink(TurtleProgram& program) : program_(program) {}

  void colour(std::int16_t argument) {
    TurtleOp op;
    op.kind = TurtleOp::Kind::Colour;
    op.first = argument;
    program_.ops.push_back(op);
  }
  void line(PenPoint from, PenPoint to) {
    TurtleOp op;
    op.kind = TurtleOp::Kind::Line;
    op.from = from;
    op.to = to;
    program_.ops.push_back(op);
  }
  void fill(PenPoint seed, const TurtleState& turtle, std::int16_t paint, std::int16_t border) {
    TurtleOp op;
    op.kind = TurtleOp::Kind::Fill;
    op.from = seed;
    op.turtle = turtle;
    op.first = paint;
    op.second = border;
    program_.ops.push_back(op);
  }
  void finish(PenPoint pen, const TurtleState& turtle) {
    program_.pen = pen;
    program_.turtle = turtle;
  }

 private:
  TurtleProgram& program_;
};

// Reads a command string from the entry state on, keeping the pen and the
// turtle state itself and handing every step that touches the screen to the
// sink. The pen starts at offset (0, 0): the position the string starts from.
template <class Sink>
class Interpreter {
 public:
  Interpreter(Sink& sink, std::string_view text, const TurtleEntry& entry)
      : sink_(sink), text_(text), turtle_(entry.turtle), blank_(entry.blank), noUpdate_(entry.noUpdate) {}

  // Interprets from the start of the text to its end or to its first faulty
  // command, or, with `stopAtRelativeMove`, up to (not including) its first
  // relative move. Returns where it stopped; the sink has been finished.
  std::size_t run(bool stopAtRelativeMove) {
    try {
      while (true) {
        skipBlanks();
        if (atEnd() || (stopAtRelativeMove && atRelativeMove())) break;
        command(upper(text_[pos_++]));
      }
    } catch (const Refusal&) {
      refused_ = true;
    }
    sink_.finish(pen_, turtle_);
    return pos_;
  }

  bool refused() const { return refused_; }
  // The turtle state and pending prefixes where the interpretation stopped.
  TurtleEntry entry() const { return TurtleEntry{turtle_, blank_, noUpdate_}; }

 private:
  bool atEnd() const { return pos_ >= text_.size(); }
  void skipBlanks() {
    while (!atEnd() && isBlank(text_[pos_])) ++pos_;
  }

  // At a relative move: a step letter, or "M" whose first number has a sign.
  bool atRelativeMove() const {
    switch (upper(text_[pos_])) {
      case 'U':
      case 'D':
      case 'L':
      case 'R':
      case 'E':
      case 'F':
      case 'G':
      case 'H': return true;
      case 'M': {
        std::size_t p = pos_ + 1;
        while (p < text_.size() && isBlank(text_[p])) ++p;
        return p < text_.size() && (text_[p] == '+' || text_[p] == '-');
      }
      default: return false;
    }
  }

  void command(char cmd) {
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
      case 'C': sink_.colour(static_cast<std::int16_t>(number(Omitted::Refused))); break;
      case 'S': {
        int n = number(Omitted::Refused);
        if (n < 1 || n > 255) refuse();
        turtle_.scale = n;
        break;
      }
      case 'P': paint(); break;
      default:
        // Includes "X": strings given by reference are not supported.
        refuse();
    }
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
    const PenPoint target{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), true};
    if (!blank_) sink_.line(pen_, target);
    if (!noUpdate_) {
      pen_ = target;
      turtle_.rx = 128;
      turtle_.ry = 128;
    }
    blank_ = noUpdate_ = false;
  }

  // One axis of a relative step: `value` pixels (already turned) added to the
  // pen coordinate `pen` with the sub-pixel remainder `rem` (updated in place).
  // The sum is kept in 16 bits, so the offset from the string's starting point
  // adds up exactly as the screen coordinate would.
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
    TurtleState& t = turtle_;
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
    std::uint8_t rx = t.rx, ry = t.ry;
    const PenPoint target{advance(pen_.x, sx, rx), advance(pen_.y, sy, ry), pen_.absolute};
    if (!blank_) sink_.line(pen_, target);
    if (!noUpdate_) {
      pen_ = target;
      t.rx = rx;
      t.ry = ry;
    }
    blank_ = noUpdate_ = false;
  }

  void setTurn(int n) {
    if (n < 0) n += 360;
    if (n < 0 || n > 360) refuse();
    const TurnFactors& f = turnFactors(n);
    turtle_.c = f.c;
    turtle_.kx = f.kx;
    turtle_.ky = f.ky;
    turtle_.turned = true;
  }

  void paint() {
    int paintColour = number(Omitted::Zero);
    skipBlanks();
    if (atEnd() || text_[pos_] != ',') refuse();
    ++pos_;
    int border = number(Omitted::Zero);
    sink_.fill(pen_, turtle_, static_cast<std::int16_t>(paintColour), static_cast<std::int16_t>(border));
  }

  Sink& sink_;
  std::string_view text_;
  std::size_t pos_ = 0;
  PenPoint pen_;
  TurtleState turtle_;
  bool blank_ = false;
  bool noUpdate_ = false;
  bool refused_ = false;
};

TurtleEntry entryOf(const Screen& screen) { return TurtleEntry{screen.turtle(), false, false}; }

}  // namespace

void interpretTurtle(Screen& screen, std::string_view commands) {
  ScreenSink sink(screen);
  Interpreter<ScreenSink> interpreter(sink, commands, entryOf(screen));
  interpreter.run(false);
  if (interpreter.refused()) throw FatalError(kIllegalFunctionCall);
}

namespace {

bool hasAbsoluteMove(std::string_view commands) {
  for (const char ch : commands)
    if (ch == 'M' || ch == 'm') return true;
  return false;
}

// The pieces joined in the cache's buffer, which keeps its storage.
std::string_view joined(TurtleCache& cache, std::initializer_list<std::string_view> pieces) {
  std::string& text = cache.joinBuffer();
  text.clear();
  for (std::string_view piece : pieces) text.append(piece);
  return text;
}

// A string (without an absolute move) worked out from an entry.
TurtleProgram workOut(std::string_view text, const TurtleEntry& entry) {
  TurtleProgram program;
  ProgramSink sink(program);
  Interpreter<ProgramSink> interpreter(sink, text, entry);
  interpreter.run(false);
  program.refused = interpreter.refused();
  return program;
}

// A worked-out string carried out on the screen from its pen position.
void carryOut(Screen& screen, const TurtleProgram& program) {
  ScreenSink sink(screen);
  for (const TurtleOp& op : program.ops) sink.replay(op);
  sink.finish(program.pen, program.turtle);
  if (program.refused) throw FatalError(kIllegalFunctionCall);
}

}  // namespace

void drawTurtle(Screen& screen, TurtleCache& cache, std::string_view commands) {
  // A string with an absolute move is carried out as it is read up to its
  // first relative move: that part holds the absolute move to the boat, whose
  // numbers change. A string without one is looked up whole.
  TurtleEntry entry = entryOf(screen);
  std::size_t split = 0;
  if (hasAbsoluteMove(commands)) {
    ScreenSink sink(screen);
    Interpreter<ScreenSink> head(sink, commands, entry);
    split = head.run(true);
    if (head.refused()) throw FatalError(kIllegalFunctionCall);
    entry = head.entry();
  }
  if (split == commands.size()) return;
  // The rest, from the pen where the head left it, as worked out before.
  const std::string_view rest = commands.substr(split);
  const TurtleProgram* program = cache.find(rest, entry);
  if (program == nullptr) program = &cache.add(rest, entry, workOut(rest, entry));
  carryOut(screen, *program);
}

void drawTurtle(Screen& screen, std::string_view commands) { drawTurtle(screen, screen.turtleCache(), commands); }

void drawKeyedTurtle(Screen& screen, TurtleKey key, std::initializer_list<std::string_view> pieces) {
  TurtleCache& cache = screen.turtleCache();
  const TurtleEntry entry = entryOf(screen);
  const TurtleProgram* program = cache.find(key, entry);
  if (program == nullptr) {
    const std::string_view text = joined(cache, pieces);
    if (hasAbsoluteMove(text)) {
      drawTurtle(screen, cache, text);
      return;
    }
    program = &cache.add(key, entry, workOut(text, entry));
  }
  carryOut(screen, *program);
}

std::optional<int> fourDigitWhole(long double v) {
  if (!(v >= -9999.0L && v <= 9999.0L) || v != roundHalfEven(v)) return std::nullopt;
  return static_cast<int>(smallWholeToInt(v));
}

void drawTurtle(Screen& screen, std::initializer_list<std::string_view> pieces) {
  TurtleCache& cache = screen.turtleCache();
  drawTurtle(screen, cache, joined(cache, pieces));
}

}  // namespace marevol
