// Turtle strings that a caller draws frame after frame, each made of a colour
// command, a blank absolute move to a point and a rest that changes only with
// a few small numbers of the caller's (say, a turn and a sail shape). Drawn
// here, such a string is not joined, read or looked up by its text when its
// numbers are plain: the colour and the move are carried out directly and the
// rest is found in the screen's turtle cache by its shape. The screen ends up
// exactly as with drawTurtle of the joined text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "machine/screen.hpp"
#include "machine/turtle.hpp"

namespace marevol {

class KeyedTurtle {
 public:
  // The blank absolute move "BM" x "," y.
  struct Move {
    long double x, y;
  };
  // A string: "C" colour (when given), the move (when given), then the rest's
  // pieces, which begin with a command letter. `shape` names the rest among
  // this object's strings: one shape always stands for the same rest. A rest
  // without a shape is drawn as text.
  struct Parts {
    std::optional<std::int16_t> colour = std::nullopt;
    std::optional<Move> move = std::nullopt;
    std::optional<std::uint64_t> shape = std::nullopt;
    std::initializer_list<std::string_view> rest = {};
  };

  // `tag` tells this object's strings from another's: each object needs a
  // tag of its own (the key spaces are its members' addresses, and objects
  // with the same contents could be folded into one).
  explicit constexpr KeyedTurtle(char tag) : drawn_(tag), again_(static_cast<char>(tag ^ 0x40)) {}

  void draw(Screen& screen, const Parts& parts) const {
    if (!parts.move && parts.shape) {
      // A named rest from where the pen stands (the common case, inline).
      if (parts.colour) setTurtleColour(screen, *parts.colour);
      drawKeyedTurtle(screen, TurtleKey{&drawn_, *parts.shape}, parts.rest);
      return;
    }
    drawWithMove(screen, parts);
  }

  // Remembers `text` (kept by the caller, where it may change): a blank
  // absolute move followed by a rest that `shape` names among the strings
  // drawn again, so that drawAgain of the same text takes its numbers from
  // here. A text that does not begin with a plain move, or no shape, leaves
  // nothing remembered.
  void remember(Screen& screen, std::string_view text, std::optional<std::uint64_t> shape) const;
  // Draws "C" colour and then `text`: by the numbers remembered with it when
  // it is the text remembered last, as text otherwise.
  void drawAgain(Screen& screen, std::int16_t colour, std::string_view text) const;

 private:
  void drawWithMove(Screen& screen, const Parts& parts) const;

  char drawn_, again_;
};

}  // namespace marevol
