#include "machine/keyed_turtle.hpp"

#include <string>

#include "machine/numbers.hpp"
#include "machine/turtle.hpp"

namespace marevol {

namespace {

// The move's point when both numbers are plain enough for the move to be
// carried out directly: at most four digits, x not negative (so that "BM"
// begins an absolute move and ends the number before it).
std::optional<Point16> plainPoint(KeyedTurtle::Move move) {
  const std::optional<int> x = fourDigitWhole(move.x), y = fourDigitWhole(move.y);
  if (!x || *x < 0 || !y) return std::nullopt;
  return Point16{static_cast<std::int16_t>(*x), static_cast<std::int16_t>(*y)};
}

// The numbers of a plain move at the start of `text` ("BM" x "," y, each of
// one to four digits, y with or without "-", followed by a command letter or
// nothing), and where the move ends; nothing for any other text.
struct LeadingMove {
  Point16 point;
  std::size_t end;
};
std::optional<LeadingMove> leadingMove(std::string_view text) {
  std::size_t at = 2;
  auto number = [&](bool sign) -> std::optional<int> {
    const bool negative = sign && at < text.size() && text[at] == '-';
    if (negative) ++at;
    const std::size_t start = at;
    int value = 0;
    while (at < text.size() && at - start < 5 && text[at] >= '0' && text[at] <= '9')
      value = value * 10 + (text[at++] - '0');
    if (at == start || at - start > 4) return std::nullopt;
    return negative ? -value : value;
  };
  if (text.substr(0, 2) != "BM") return std::nullopt;
  const std::optional<int> x = number(false);
  if (!x || at >= text.size() || text[at] != ',') return std::nullopt;
  ++at;
  const std::optional<int> y = number(true);
  if (!y) return std::nullopt;
  if (at < text.size() && !((text[at] >= 'A' && text[at] <= 'Z') || (text[at] >= 'a' && text[at] <= 'z')))
    return std::nullopt;
  return LeadingMove{Point16{static_cast<std::int16_t>(*x), static_cast<std::int16_t>(*y)}, at};
}

// The remembered numbers in one word: x and y, the shape (24 bits) and
// where the move ends in the text.
constexpr std::uint64_t kShapeLimit = std::uint64_t{1} << 24;

std::uint64_t packed(Point16 p, std::uint64_t shape, std::size_t moveEnd) {
  return shape | std::uint64_t{static_cast<std::uint16_t>(p.x)} << 24 |
         std::uint64_t{static_cast<std::uint16_t>(p.y)} << 40 | std::uint64_t{moveEnd} << 56;
}

}  // namespace

void KeyedTurtle::drawWithMove(Screen& screen, const Parts& parts) const {
  const std::optional<Point16> point = parts.move ? plainPoint(*parts.move) : std::nullopt;
  if ((!parts.move || point) && (parts.shape || parts.rest.size() == 0)) {
    if (parts.colour) setTurtleColour(screen, *parts.colour);
    if (point) blankMoveTo(screen, *point);
    if (parts.shape) drawKeyedTurtle(screen, TurtleKey{&drawn_, *parts.shape}, parts.rest);
    return;
  }
  // The same string as text, joined in the cache's buffer.
  TurtleCache& cache = screen.turtleCache();
  std::string& text = cache.joinBuffer();
  text.clear();
  if (parts.colour) {
    text.push_back('C');
    appendWholeText(text, *parts.colour);
  }
  if (parts.move) {
    text.append("BM");
    appendWholeText(text, parts.move->x);
    text.push_back(',');
    appendWholeText(text, parts.move->y);
  }
  for (const std::string_view piece : parts.rest) text.append(piece);
  drawTurtle(screen, cache, text);
}

void KeyedTurtle::remember(Screen& screen, std::string_view text, std::optional<std::uint64_t> shape) const {
  TurtleCache& cache = screen.turtleCache();
  if (shape && *shape < kShapeLimit) {
    if (const std::optional<LeadingMove> move = leadingMove(text)) {
      cache.remember(&again_, text, packed(move->point, *shape, move->end));
      return;
    }
  }
  cache.forget(&again_);
}

void KeyedTurtle::drawAgain(Screen& screen, std::int16_t colour, std::string_view text) const {
  if (const std::uint64_t* last = screen.turtleCache().recall(&again_, text)) {
    const std::uint64_t v = *last;
    setTurtleColour(screen, colour);
    blankMoveTo(screen,
                Point16{static_cast<std::int16_t>(v >> 24 & 0xFFFF), static_cast<std::int16_t>(v >> 40 & 0xFFFF)});
    drawKeyedTurtle(screen, TurtleKey{&again_, v & (kShapeLimit - 1)},
                    {text.substr(static_cast<std::size_t>(v >> 56))});
    return;
  }
  draw(screen, Parts{.colour = colour, .rest = {text}});
}

}  // namespace marevol
