#include "display/boat.hpp"

#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "machine/numbers.hpp"
#include "machine/turtle.hpp"
#include "state/race_rules.hpp"

namespace marevol {

namespace {

// Per sail shape: the turn added to the hull's turn minus 360, and the boom.
struct SailDrawing {
  float shape;
  int extraTurn;
  const char* move;
};
constexpr SailDrawing kSailDrawings[] = {
    {0, 0, "D15"}, {3, 15, "D15"}, {6, 45, "D15"}, {9, 0, "R30"}, {1, 75, "L30"}, {4, 45, "L30"}, {7, 0, "L30"},
};

// The paths are appended to strings that keep their storage from frame to
// frame, so that drawing the boat does not allocate.
void appendHullPath(std::string& out, float heading) {
  out.append("TA");
  appendWholeText(out, headingTurnDegrees(heading));
  out.append("U10E7F7D20L13U10");
}

void appendSailPath(std::string& out, float heading, float sailShape) {
  const long double a = headingTurnDegrees(heading) - 360.0L;
  for (const SailDrawing& d : kSailDrawings) {
    if (sailShape == d.shape) {
      out.append("TA");
      appendWholeText(out, a + d.extraTurn);
      out.append(d.move);
      return;
    }
  }
  // no sail for any other shape
}

}  // namespace

std::string hullPath(float heading) {
  std::string path;
  appendHullPath(path, heading);
  return path;
}

std::string sailPath(float heading, float sailShape) {
  std::string path;
  appendSailPath(path, heading, sailShape);
  return path;
}

namespace {

// Key spaces of the boat's strings (their addresses; the values differ so
// that no linker folds them into one). After its colour and the blank
// absolute move "BMx,y", the boat is the hull at a turn and the sail of a
// shape, drawn and later erased: a key holds the turn and the shape's index.
const char kBoatDrawn = 'D', kBoatErased = 'E';
// The text the boat was last drawn with (the erase draws it again), with the
// numbers it was made from.
const char kLastBoat = 'L';

// The sail index of a shape without a sail drawing.
constexpr int kNoSail = static_cast<int>(std::size(kSailDrawings));

// Numbers of a boat string, packed for the key spaces above: the move's x and
// y, the turn, the sail shape's index (or kNoSail), and where the move ends.
struct BoatNumbers {
  int x = 0, y = 0, turn = 0, sail = kNoSail;
  std::size_t moveEnd = 0;
  std::uint64_t shapeKey() const { return std::uint64_t{static_cast<std::uint16_t>(turn)} | std::uint64_t(sail) << 16; }
  std::uint64_t packed() const {
    return shapeKey() | std::uint64_t{static_cast<std::uint16_t>(x)} << 24 |
           std::uint64_t{static_cast<std::uint16_t>(y)} << 40 | std::uint64_t(moveEnd) << 56;
  }
  static BoatNumbers unpacked(std::uint64_t v) {
    BoatNumbers b;
    b.turn = static_cast<std::int16_t>(v & 0xFFFF);
    b.sail = static_cast<int>(v >> 16 & 0xFF);
    b.x = static_cast<std::int16_t>(v >> 24 & 0xFFFF);
    b.y = static_cast<std::int16_t>(v >> 40 & 0xFFFF);
    b.moveEnd = static_cast<std::size_t>(v >> 56);
    return b;
  }
};

int sailIndex(float sailShape) {
  for (std::size_t i = 0; i < std::size(kSailDrawings); ++i)
    if (sailShape == kSailDrawings[i].shape) return static_cast<int>(i);
  return kNoSail;
}

// The numbers of this frame's boat string, when they are plain enough for the
// string to be drawn as a colour, a blank move and a keyed rest: the move's
// numbers of at most four digits (x not negative, so that the move is
// absolute) and a whole turn of at most four digits (the sail's turn then
// follows from it and the shape).
std::optional<BoatNumbers> plainBoat(long double x, long double y, long double turn, float sailShape,
                                     std::size_t moveEnd) {
  const std::optional<int> px = fourDigitWhole(x), py = fourDigitWhole(y), pt = fourDigitWhole(turn);
  if (!px || *px < 0 || !py || !pt || moveEnd > 255) return std::nullopt;
  BoatNumbers b;
  b.x = *px;
  b.y = *py;
  b.turn = *pt;
  b.sail = sailIndex(sailShape);
  b.moveEnd = moveEnd;
  return b;
}

Point16 movePoint(const BoatNumbers& b) {
  return Point16{static_cast<std::int16_t>(b.x), static_cast<std::int16_t>(b.y)};
}

}  // namespace

// The boat is erased by drawing last frame's string in the water's colour and
// drawn anew in red with a white sail. Both strings start with a colour and the
// blank move to the boat; when their numbers are plain, the rest of each is
// drawn by its key instead of being joined, read and looked up by its text.
void drawBoat(Screen& screen, RaceState& st) {
  const long double bx = floorWhole(st.boatX), by = floorWhole(st.boatY);
  st.moveToCmd.assign("BM");
  appendWholeText(st.moveToCmd, bx);
  st.moveToCmd.push_back(',');
  appendWholeText(st.moveToCmd, by);
  st.hullCmd.clear();
  appendHullPath(st.hullCmd, st.heading);
  st.boatCmd.assign(st.moveToCmd).append(st.hullCmd);
  st.sailCmd.clear();
  appendSailPath(st.sailCmd, st.heading, st.sailShape);
  st.sailCmdFull.assign("BE7").append(st.sailCmd);

  TurtleCache& cache = screen.turtleCache();
  if (const std::uint64_t* last = cache.recall(&kLastBoat, st.lastBoatCmd)) {
    const BoatNumbers b = BoatNumbers::unpacked(*last);
    setTurtleColour(screen, 9);
    blankMoveTo(screen, movePoint(b));
    drawKeyedTurtle(screen, TurtleKey{&kBoatErased, b.shapeKey()},
                    {std::string_view(st.lastBoatCmd).substr(b.moveEnd)});
  } else {
    drawTurtle(screen, {"C9", st.lastBoatCmd});
  }

  const std::optional<BoatNumbers> now =
      plainBoat(bx, by, headingTurnDegrees(st.heading), st.sailShape, st.moveToCmd.size());
  if (now) {
    setTurtleColour(screen, 4);
    blankMoveTo(screen, movePoint(*now));
    drawKeyedTurtle(screen, TurtleKey{&kBoatDrawn, now->shapeKey()}, {st.hullCmd, "C15", st.sailCmdFull});
  } else {
    drawTurtle(screen, {"C4", st.boatCmd, "C15", st.sailCmdFull});
  }
  st.lastBoatCmd.assign(st.boatCmd).append(st.sailCmdFull);
  if (now) {
    cache.remember(&kLastBoat, st.lastBoatCmd, now->packed());
  } else {
    cache.forget(&kLastBoat);
  }
}

}  // namespace marevol
