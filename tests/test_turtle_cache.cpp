// The turtle cache: a string drawn through it, the first time (worked out and
// kept) and again (taken from the cache), leaves exactly the screen, pen, turtle
// state and drawing colour that the direct interpretation leaves, refusals
// included, from any pen position and turtle state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "machine/fatal.hpp"
#include "machine/screen.hpp"
#include "machine/turtle.hpp"
#include "machine/turtle_cache.hpp"

namespace marevol {
namespace {

// What a string leaves behind.
struct Outcome {
  std::vector<std::uint8_t> pixels;
  Point16 pen;
  TurtleState turtle;
  int drawingColour = 0;
  std::optional<std::string> fatal;
};

// (memcpy, not std::bit_cast: the browser build's standard library has none.)
bool sameBits(float a, float b) {
  std::uint32_t x = 0, y = 0;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

void expectSame(const Outcome& got, const Outcome& want, const std::string& what) {
  EXPECT_TRUE(got.pixels == want.pixels) << what;
  EXPECT_EQ(got.pen, want.pen) << what;
  EXPECT_EQ(got.turtle.rx, want.turtle.rx) << what;
  EXPECT_EQ(got.turtle.ry, want.turtle.ry) << what;
  EXPECT_EQ(got.turtle.turned, want.turtle.turned) << what;
  EXPECT_TRUE(sameBits(got.turtle.c, want.turtle.c) && sameBits(got.turtle.kx, want.turtle.kx) &&
              sameBits(got.turtle.ky, want.turtle.ky))
      << what;
  EXPECT_EQ(got.turtle.scale, want.turtle.scale) << what;
  EXPECT_EQ(got.drawingColour, want.drawingColour) << what;
  EXPECT_EQ(got.fatal, want.fatal) << what;
}

// Pen positions and turtle states to start from, each set up by a string drawn
// directly on a screen that already shows a closed red box (for the fills).
struct Start {
  Point16 pen;
  const char* commands;
};
const Start kStarts[] = {
    {{300, 130}, ""},              // a fresh absolute move, no turn
    {{300, 130}, "TA45BU3"},       // turned, odd remainders
    {{100, 60}, "S9TA200BR3C7"},   // scaled and turned
    {{32760, -32760}, "TA33BU1"},  // near the 16-bit ends, so that relative points wrap
};

std::string describe(const Start& s) {
  return "from (" + std::to_string(s.pen.x) + ", " + std::to_string(s.pen.y) + ") and \"" + s.commands + "\"";
}

Outcome play(const Start& start, const std::string& commands, TurtleCache* cache) {
  Screen screen;
  screen.setColours(13, std::nullopt);  // the foreground, for "C-1"
  screen.fillBox(95, 95, 125, 125, 4);
  screen.fillBox(96, 96, 124, 124, 0);
  screen.takePoint(start.pen);
  interpretTurtle(screen, start.commands);
  Outcome o;
  try {
    if (cache != nullptr) {
      drawTurtle(screen, *cache, commands);
    } else {
      interpretTurtle(screen, commands);
    }
  } catch (const FatalError& e) {
    o.fatal = e.what();
  }
  o.pixels.assign(screen.pixels(), screen.pixels() + kScreenWidth * kScreenHeight);
  o.pen = screen.cursor();
  o.turtle = screen.turtle();
  o.drawingColour = screen.drawingColour();
  return o;
}

std::vector<std::string> gameStrings() {
  std::vector<std::string> out;
  const char* sails[] = {"TA%dD15", "TA%dR30", "TA%dL30"};
  for (int h = 0; h < 8; ++h) {
    const int turn = (8 - h) * 45;
    const std::string hull = "BM300,130TA" + std::to_string(turn) + "U10E7F7D20L13U10";
    for (const char* sail : sails) {
      char text[32];
      std::snprintf(text, sizeof text, sail, turn - 360 + 15 * h);
      out.push_back("C9" + hull + "BE7" + text);
      out.push_back("C4" + hull + "C15BE7" + text);
    }
    for (const char* probe : {"BL10", "BR5BU19", "BR23", "BR5BD19", "BD12", "BL33"})
      out.push_back("TA" + std::to_string(turn) + probe);
  }
  return out;
}

// Strings beyond the game's: every command, prefixes left pending where the
// cached part begins, absolute moves and fills after relative moves, numbers
// that end the string, refusals before and after the first relative move.
const char* const kOtherStrings[] = {
    "U10",
    "BU10",
    "NU10D5",
    "NBU7R3",
    "M+5,-3U2",
    "M -5,+3",
    "BM-5,-5",
    "S8TA30R7",
    "A1U4A3R4",
    "C-1U3",
    "C300E5",
    "BM630,190C2F30",
    "NM10,10R4",
    "R9999R9999R9999R9999",
    "BM32760,5R20",
    "BM300,130U10BM200,50D10",
    "BM110,110C2R2D2P6,4U9",
    "BM110,110R1P6,-1",
    "P2,4",
    "TA90",
    "B",
    "",
    "U12345",
    "BU 1 2 3 4 5",
    "U5Z",
    "U5TA400",
    "ZU5",
    "BM300,130TA45BU10M5",
    "U5U123456",
    "hgfedcba",
    // Heads up to the first relative move, as the game writes them and just beside that.
    "C9BM312,-40TA-45U5",
    "BM9999,-9999TA0R3",
    "BM5,5BM7,-7TA90BE3",
    "BBM5,5BU3",
    "C9BM5,5",
    "TA-360BM5,5U1",
    "BM0005,0007U1",
    "BM10000,5R2",
    "BM5,12345",
    "BM5,12345R3",
    "BM5,5TA361U2",
    "BM5,5TA-361U2",
    "C9M5,5U3",
    "BM5,5M6,6U1",
    "C9BM-5,5U2",
    "BM5,-5-U2",
    "BM5,--5U1",
    "BM,5U1",
    "BM 5,5U2",
    "bm5,5u2",
    "BM5,5C",
    "TAU5BM1,1",
    "C-1BM5,5U4",
    "C99999BM5,5U4",
};

TEST(TurtleCacheTest, CachedStringsLeaveWhatDirectInterpretationLeaves) {
  std::vector<std::string> strings = gameStrings();
  strings.insert(strings.end(), std::begin(kOtherStrings), std::end(kOtherStrings));
  TurtleCache cache;
  for (const Start& start : kStarts) {
    for (const std::string& commands : strings) {
      const std::string what = describe(start) + ": \"" + commands + "\"";
      const Outcome direct = play(start, commands, nullptr);
      expectSame(play(start, commands, &cache), direct, what + ", first time");
      expectSame(play(start, commands, &cache), direct, what + ", from the cache");
    }
  }
  EXPECT_GT(cache.size(), 0u);
}

// The same rest of a string from a different turtle state is worked out anew,
// not taken from the first one.
TEST(TurtleCacheTest, EntriesDifferingOnlyInState) {
  TurtleCache cache;
  const Point16 pen{300, 130};
  const std::vector<std::pair<Start, std::string>> runs = {
      {{pen, ""}, "TA90BU10"},
      {{pen, "TA90BU3"}, "TA90BU10"},  // x remainder alone
      {{pen, "TA90BR3"}, "TA90BU10"},  // y remainder alone
      {{pen, ""}, "BU10"},
      {{pen, "TA46"}, "BU10"},  // turn
      {{pen, "S6"}, "BU10"},
      {{pen, ""}, "U10"},  // scale, pending prefix
  };
  for (const auto& [start, commands] : runs)
    expectSame(play(start, commands, &cache), play(start, commands, nullptr), describe(start) + ": " + commands);
  EXPECT_EQ(cache.size(), runs.size());
}

TEST(TurtleCacheTest, StaysWithinItsCapacity) {
  TurtleCache cache;
  const std::size_t n = TurtleCache::kCapacity + 100;
  for (std::size_t i = 1; i <= n; ++i) {
    const std::string commands = "BM300,130BU" + std::to_string(i % 9000) + "BD" + std::to_string(i / 9000);
    Screen screen;
    drawTurtle(screen, cache, commands);
    ASSERT_EQ(screen.cursorY(), static_cast<int>(130 - i % 9000 + i / 9000)) << commands;
    ASSERT_LE(cache.size(), TurtleCache::kCapacity);
  }
  // After starting afresh it still works out and keeps what it is given.
  EXPECT_EQ(cache.size(), n - TurtleCache::kCapacity);
  expectSame(play(kStarts[1], "BU10L3", &cache), play(kStarts[1], "BU10L3", nullptr), "after the restart");
}

// A screen's own cache: a copy starts without it, an assignment keeps its own;
// either way the pictures are the same.
TEST(TurtleCacheTest, ScreenCopiesDoNotTakeTheCache) {
  Screen a;
  drawTurtle(a, "BM300,130U10");
  drawTurtle(a, {"BM", "300,130", "R10"});
  EXPECT_EQ(a.turtleCache().size(), 2u);
  Screen b = a;
  EXPECT_EQ(b.turtleCache().size(), 0u);
  Screen c;
  drawTurtle(c, "BM1,1D5");
  c = a;
  EXPECT_EQ(c.turtleCache().size(), 1u);
  for (Screen* s : {&b, &c}) {
    drawTurtle(*s, "BM300,130U10");
    EXPECT_TRUE(std::equal(a.pixels(), a.pixels() + kScreenWidth * kScreenHeight, s->pixels()));
  }
}

}  // namespace
}  // namespace marevol
