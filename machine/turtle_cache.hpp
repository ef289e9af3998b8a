// Turtle strings worked out once and kept: what a string draws and where it
// leaves the pen, expressed relative to the pen position it starts from, so
// that the same text from the same turtle state can be carried out again
// without reading its numbers and redoing its fixed-point arithmetic.
//
// The game sends the same few strings frame after frame: the boat's hull and
// sail and the probe moves, which differ only in the absolute move to the
// boat's position at their start. After that move everything is relative, so
// the text that follows it, together with the turtle state it starts from,
// decides every offset exactly (the sub-pixel remainders included).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/screen.hpp"

namespace marevol {

// A pen position while a string is worked out: an offset (in 16-bit
// arithmetic) from the pen position where the string began, or, after an
// absolute move, a point of the screen.
struct PenPoint {
  std::int16_t x = 0, y = 0;
  bool absolute = false;
};

// What a string's effect depends on besides its text and the pen position:
// the turtle state, and the prefixes ("B", "N") still pending where it begins.
struct TurtleEntry {
  TurtleState turtle;
  bool blank = false, noUpdate = false;
};
// An entry as three words, equal exactly when the entries are equal (the turn
// factors bit for bit): how the cache hashes and compares entries.
struct TurtleEntryBits {
  std::uint64_t flags = 0, factors = 0, ky = 0;
  bool operator==(const TurtleEntryBits&) const = default;
};
TurtleEntryBits entryBits(const TurtleEntry& entry);

// One step of a worked-out string that touches the screen.
struct TurtleOp {
  enum class Kind : std::uint8_t { Colour, Line, Fill };
  Kind kind = Kind::Line;
  std::int16_t first = 0, second = 0;  // Colour: the argument; Fill: paint and border colour
  PenPoint from, to;                   // Line: its ends; Fill: `from` is the seed
  TurtleState turtle;                  // Fill: the turtle state when the fill begins
};

// A string worked out from an entry: its steps in order, the pen and turtle
// state it leaves, and whether it ends with a faulty command (which is refused
// after the steps before it have been carried out).
struct TurtleProgram {
  std::vector<TurtleOp> ops;
  PenPoint pen;
  TurtleState turtle;
  bool refused = false;
};

// A name a caller gives a string it draws again and again, instead of its
// text: a value in a space of the caller's own (the address of an object of
// the caller's, so that two callers never share a space). Within a space, one
// value must always stand for the same text.
struct TurtleKey {
  const void* space = nullptr;
  std::uint64_t value = 0;
};

// Worked-out strings by text and entry, in an open-addressing table keyed by a
// hash of both (a lookup is one hash of the text and a comparison or two). The
// game's strings come in a few hundred variants at most; beyond kCapacity the
// cache starts afresh, so that arbitrary strings cannot make it grow without bound.
class TurtleCache {
 public:
  static constexpr std::size_t kCapacity = 1024;

  TurtleCache();

  // A buffer for joining a string's pieces, kept so that joining does not allocate.
  std::string& joinBuffer() { return joined_; }

  const TurtleProgram* find(std::string_view text, const TurtleEntry& entry) const;
  const TurtleProgram& add(std::string_view text, const TurtleEntry& entry, TurtleProgram program);
  // The same for strings named by a key (their text is not kept).
  const TurtleProgram* find(TurtleKey key, const TurtleEntry& entry) const;
  const TurtleProgram& add(TurtleKey key, const TurtleEntry& entry, TurtleProgram program);
  std::size_t size() const { return kept_.size(); }

  // One text per space remembered with a value: a caller that drew a text it
  // made from a few numbers finds the numbers again from the text, for as long
  // as the text (kept somewhere else, where it may change) is the same.
  void remember(const void* space, std::string_view text, std::uint64_t value);
  void forget(const void* space);
  const std::uint64_t* recall(const void* space, std::string_view text) const;

 private:
  struct Kept {
    std::uint64_t hash;
    std::string text;
    const void* space;  // of a keyed string; nullptr for one kept by its text
    std::uint64_t value;
    TurtleEntryBits entry;
    TurtleProgram program;
  };
  struct Remembered {
    const void* space;
    std::string text;
    std::uint64_t value;
  };
  const TurtleProgram* lookUp(std::uint64_t hash, std::string_view text, const void* space, std::uint64_t value,
                              const TurtleEntryBits& entry) const;
  const TurtleProgram& keep(std::uint64_t hash, Kept kept);
  static constexpr std::size_t kSlots = 2 * kCapacity;  // a power of two, at most half full
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

  std::vector<Kept> kept_;
  std::vector<std::uint32_t> slots_;  // indices into kept_, or kEmpty
  std::string joined_;
  std::vector<Remembered> remembered_;  // a few, one per space
};

}  // namespace marevol
