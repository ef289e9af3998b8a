/*
 * Runs drawing strings through drawTurtle on one screen and checks the pen, the carried remainders
 * and the pixels it leaves. For the pixels, a second screen usually receives the same lines
 * straight from rasterLine, so the interpreter is measured against plain line drawing and not
 * against itself. Pen, remainders, turn and scale live in the screen and outlast a string, so many
 * tests send several strings in a row and depend on their order. The later tests walk a boat
 * outline, its boom and a ring of probe points through eight headings and compare every stop with
 * a table of offsets from (300, 130).
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "machine/fatal.hpp"
#include "machine/numbers.hpp"
#include "machine/screen.hpp"
#include "machine/turtle.hpp"

namespace marevol {
namespace {

// Narrows to the 16 bits a pen coordinate has, so tests of wrapped positions pass the wrapped
// value themselves, such as 40000 - 65536.
Point16 P(int x, int y) { return Point16{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}; }

// Compares the picture alone. Two screens with different pens or remainders still count as the
// same, which is why tests check those separately.
bool samePixels(const Screen& a, const Screen& b) {
  return std::equal(a.pixels(), a.pixels() + kScreenWidth * kScreenHeight, b.pixels());
}

// Colour 0 is the blank background here, so a result of 0 means that no visible pixel was left by
// the moves.
int countNonZero(const Screen& s) {
  return static_cast<int>(
      std::count_if(s.pixels(), s.pixels() + kScreenWidth * kScreenHeight, [](std::uint8_t v) { return v != 0; }));
}

// The angle has to stay within -360 to 360, because TA refuses anything beyond that.
std::string turnText(int degrees) { return "TA" + wholeText(degrees); }

class TurtleTest : public ::testing::Test {
 protected:
  // Both screens must start in the same mode with blank pixels, or the full-picture comparisons
  // would fail before anything is drawn.
  void SetUp() override {
    screen.setGraphicsMode();
    expected.setGraphicsMode();
  }
  // The lines through the given points in the pen colour, drawn directly.
  void expectPolyline(const std::vector<Point16>& points, int colour = 15) {
    // Lines add up on the expected screen from call to call. With no points or a single one the
    // loop draws nothing, which suits the cases that only move the pen.
    for (std::size_t i = 1; i < points.size(); ++i) expected.rasterLine(points[i - 1], points[i], colour);
  }
  // Remainders left out of the call are not checked, so a test that is only about the position
  // need not state them.
  void expectPen(Point16 pen, std::optional<int> rx = {}, std::optional<int> ry = {}) {
    EXPECT_EQ(screen.cursor(), pen) << "pen at (" << screen.cursorX() << ", " << screen.cursorY() << ")";
    if (rx) {
      EXPECT_EQ(screen.turtle().rx, *rx);
    }
    if (ry) {
      EXPECT_EQ(screen.turtle().ry, *ry);
    }
  }

  // The screen under test, driven by drawTurtle.
  Screen screen;
  // The reference picture. Except in the test of equivalent spellings, it is drawn without the
  // interpreter.
  Screen expected;
};

// One string with all it should leave behind. The points in lines are whole pixels, so the
// expected picture also fixes how every corner is rounded.
struct WorkedExample {
  const char* commands;
  std::vector<Point16> lines;  // the drawn polyline, empty when nothing is drawn
  Point16 pen;
  // Fractions of a pixel carried to the next move, with 128 as the value after an absolute move.
  // Left empty where the example does not state them.
  std::optional<int> rx, ry;
};

// The numbers show the pixel shape at work: turned by 90 degrees, U10 covers 24 columns to the
// left, while R10 covers only 4 rows upwards. Without a turn, U10 is exactly 10 rows and the
// remainders stay at 128.
TEST_F(TurtleTest, WorkedExamplesFromAFreshAbsoluteMove) {
  const std::vector<WorkedExample> cases = {
      {"BM300,130TA270BL10", {}, P(300, 126), 128, 82},
      {"BM300,130TA90U10", {P(300, 130), P(276, 130)}, P(276, 130), 147, 128},
      {"BM300,130TA90R10", {P(300, 130), P(300, 126)}, P(300, 126), {}, {}},
      {"BM300,130TA45U10", {P(300, 130), P(283, 123)}, P(283, 123), 149, 110},
      {"BM300,130TA0U10", {P(300, 130), P(300, 120)}, P(300, 120), 128, 128},
      {"BM300,130U10", {P(300, 130), P(300, 120)}, P(300, 120), 128, 128},
      {"BM300,130TA315U10E7F7D20L13U10",
       {P(300, 130), P(317, 123), P(334, 120), P(327, 127), P(293, 141), P(284, 137), P(301, 130)},
       P(301, 130),
       53,
       203},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands);
    // The fixture's own set-up runs once per test, not once per case, so both screens are put back
    // by hand before the next string.
    SetUp();
    drawTurtle(screen, c.commands);
    expectPen(c.pen, c.rx, c.ry);
    expectPolyline(c.lines);
    EXPECT_TRUE(samePixels(screen, expected));
    // Guards against two blank screens agreeing: a case with lines must have left visible pixels,
    // and a case without lines must have left none.
    EXPECT_EQ(countNonZero(screen) > 0, !c.lines.empty());
  }
}

// Equal moves change the remainders by equal amounts: rx goes 128, 149, 170 and ry goes 128, 110,
// 92. In 256ths of a pixel, 7 rows and 18/256 make 7.07, the height of a 10-unit step at 45
// degrees. If the fractions were dropped between strings, a boat drawn in pieces would drift from
// one drawn whole.
TEST_F(TurtleTest, RemaindersCarryFromOneStringToTheNext) {
  drawTurtle(screen, "BM300,130");
  drawTurtle(screen, "TA45BU10");
  expectPen(P(283, 123), 149, 110);
  drawTurtle(screen, "TA45BU10");
  expectPen(P(266, 116), 170, 92);
  EXPECT_EQ(countNonZero(screen), 0);
}

TEST_F(TurtleTest, TurnStaysInForceIntoTheNextString) {
  drawTurtle(screen, "BM300,130TA90");
  drawTurtle(screen, "BU10");
  expectPen(P(276, 130), 147, 128);
}

// Pairs of strings that must leave the same pen, remainders and pixels.
TEST_F(TurtleTest, EquivalentSpellings) {
  struct Pair {
    const char* a;
    const char* b;
  };
  // Both spellings go through the interpreter, so a pair proves that they agree, not that either
  // is right; the worked examples pin down the absolute results. The unscaled state equals S4,
  // hence S8U5 is 5*8/4 = 10 units.
  const std::vector<Pair> pairs = {
      {"U", "U1"},                       // omitted number is 1 at the end
      {"UL", "U1L1"},                    // and before a letter
      {"u 1 0", "U10"},                  // lower case, blanks between digits
      {"\tt a 4 5 u\t1 0 ", "TA45U10"},  // tabs and blanks everywhere
      {"U--5", "U5"},                    // "-" negates what follows
      {"U+-+5", "U-5"},
      {"U-5", "D5"},
      {"U65535", "D1"},  // accumulated in 16 bits
      {"TA-315U10", "TA45U10"},
      {"TA-90U10", "TA270U10"},
      {"TA360U10E7", "U10E7"},  // a full turn leaves whole steps alone
      {"TA-360U10E7", "U10E7"},
      {"A1U10", "TA90U10"},
      {"A3E7", "TA270E7"},
      {"TAU10", "TA0U10"},           // TA with a letter after it turns by 0
      {"BM+5,-3", "BR5BU3"},         // signed first number: a relative step
      {"TA45BM-0,-10", "TA45BU10"},  // which is turned like the others
      {"S8U5", "U10"},               // scale in quarter pixels
      {"S2U5", "U2"},                // 5*2/4 truncated
      {"S2R5", "R2"},                // 10/4 truncated, not rounded
      {"S3L5", "L3"},                // -15/4 truncated toward zero, not floored
      {"S4TA45U10", "TA45U10"},
      {"S8TA45U5", "TA45U10"},  // scaled before it is turned
      {"BM100,100", "BM 1 0 0 , 1 0 0"},
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(std::string(p.a) + " vs " + p.b);
    // Every pair needs an equal start on both screens. A scale or turn left behind by one spelling
    // would otherwise leak into the next pair.
    screen.setGraphicsMode();
    expected.setGraphicsMode();
    drawTurtle(screen, "BM300,130");
    drawTurtle(expected, "BM300,130");
    drawTurtle(screen, p.a);
    drawTurtle(expected, p.b);
    EXPECT_EQ(screen.cursor(), expected.cursor());
    EXPECT_EQ(screen.turtle().rx, expected.turtle().rx);
    EXPECT_EQ(screen.turtle().ry, expected.turtle().ry);
    EXPECT_TRUE(samePixels(screen, expected));
  }
}

// The missing number is tried at the end of a string and before another command. H goes one left
// and one up, from (299, 128) to (298, 127).
TEST_F(TurtleTest, OmittedNumberMovesOneUnit) {
  drawTurtle(screen, "BM300,130BU");
  expectPen(P(300, 129));
  drawTurtle(screen, "BUBL");
  expectPen(P(299, 128));
  drawTurtle(screen, "BH");
  expectPen(P(298, 127));
}

// In BM300,-3 the sign belongs to the second number, so the move is absolute and lands on row -3.
// BM-5,-5 starts with a sign and steps from (300, 130) to (295, 125).
TEST_F(TurtleTest, OnlyASignBeforeTheFirstNumberMakesMRelative) {
  drawTurtle(screen, "BM300,130BM-5,-5");
  expectPen(P(295, 125), 128, 128);
  drawTurtle(screen, "BM300,-3");
  expectPen(P(300, -3), 128, 128);
  drawTurtle(screen, "BM,7");  // the missing first number counts as 0
  expectPen(P(0, 7));
  EXPECT_EQ(countNonZero(screen), 0);
}

TEST_F(TurtleTest, AbsoluteMoveIsNeitherTurnedNorScaledAndResetsRemainders) {
  drawTurtle(screen, "BM300,130TA45BU10");
  // Makes sure the remainders really are off centre first (the turned step leaves rx at 149);
  // otherwise the check for 128 below would prove nothing.
  ASSERT_NE(screen.turtle().rx, 128);
  drawTurtle(screen, "TA90S100BM300,130");
  expectPen(P(300, 130), 128, 128);
}

TEST_F(TurtleTest, AbsoluteMoveDrawsFromThePen) {
  drawTurtle(screen, "BM10,10C4M50,20");
  expected.rasterLine(P(10, 10), P(50, 20), 4);
  expectPen(P(50, 20));
  EXPECT_TRUE(samePixels(screen, expected));
}

// N draws the line and then leaves the pen where it was. The second string therefore starts its
// line at (300, 130) again, and both lines meet there in the expected picture.
TEST_F(TurtleTest, NoUpdatePrefixDrawsButKeepsPenAndRemainders) {
  drawTurtle(screen, "BM300,130TA45NU10");
  expectPen(P(300, 130), 128, 128);
  expected.rasterLine(P(300, 130), P(283, 123), 15);
  EXPECT_TRUE(samePixels(screen, expected));
  drawTurtle(screen, "NM10,10");
  expectPen(P(300, 130));
  expected.rasterLine(P(300, 130), P(10, 10), 15);
  EXPECT_TRUE(samePixels(screen, expected));
}

// A B left over from the first string would make U10 invisible. An N left over from the third
// would hold the pen at row 120 instead of letting it reach 110.
TEST_F(TurtleTest, PrefixesAreClearedAtTheStartOfEveryString) {
  drawTurtle(screen, "BM300,130B");
  drawTurtle(screen, "U10");
  expected.rasterLine(P(300, 130), P(300, 120), 15);
  EXPECT_TRUE(samePixels(screen, expected));
  drawTurtle(screen, "N");
  drawTurtle(screen, "BU10");
  expectPen(P(300, 110));
}

// Clipping affects the pixels, not the pen. From row 5, U20 ends at row -15 and leaves rows 0 to
// 5, six pixels; a pen stopped at the edge would put later relative moves in the wrong place.
TEST_F(TurtleTest, MoveOffTheScreenDrawsTheVisiblePartAndKeepsTheUnclippedPen) {
  drawTurtle(screen, "BM300,5U20");
  expectPen(P(300, -15));
  EXPECT_LT(screen.cursorY(), 0);
  for (int y = 0; y <= 5; ++y) EXPECT_EQ(screen.pixelColour(300, y), 15) << y;
  EXPECT_EQ(countNonZero(screen), 6);

  drawTurtle(screen, "BM630,190C2F30");
  expectPen(P(660, 220));
  expected.rasterLine(P(300, 5), P(300, -15), 15);
  expected.rasterLine(P(630, 190), P(660, 220), 2);
  EXPECT_TRUE(samePixels(screen, expected));
  // The diagonal from (630, 190) passes through the last pixel of the screen, so the corner itself
  // must be drawn before the line leaves it.
  EXPECT_EQ(screen.pixelColour(639, 199), 2);
}

// Coordinates wrap instead of being clamped or refused: 40000 becomes -25536, and one step down
// from 32767 lands on -32768.
TEST_F(TurtleTest, PenPositionWrapsInSixteenBits) {
  drawTurtle(screen, "BM5,40000");  // five digits ending the string
  expectPen(P(5, 40000 - 65536));
  drawTurtle(screen, "BM5,32767");
  drawTurtle(screen, "BD");
  expectPen(P(5, -32768));
}

// The expected colours follow from taking the number modulo 256 and then capping it at 15: 260
// gives 4, 20 gives 15, and -2 becomes 254 and so 15. -1 is the exception and picks the foreground
// colour.
TEST_F(TurtleTest, ColourCommandReducesLikeAColourArgument) {
  struct Case {
    const char* commands;
    int colour;
  };
  const std::vector<Case> cases = {{"C4", 4},   {"C15", 15}, {"C16", 15}, {"C20", 15},
                                   {"C256", 0}, {"C260", 4}, {"C-2", 15}, {"C-1", 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands);
    screen.setGraphicsMode();
    screen.setColours(12, std::nullopt);  // -1 stands for this foreground colour
    // 7 is not the answer to any case, so a C command that did nothing would be noticed.
    screen.setDrawingColour(7);
    drawTurtle(screen, c.commands);
    EXPECT_EQ(screen.drawingColour(), c.colour);
  }
  drawTurtle(screen, "BM300,130C4U10");
  EXPECT_EQ(screen.pixelColour(300, 125), 4);
}

// The first string draws a closed box in colour 4, and P2,4 fills with 2 up to that border. The
// probes check both inner corners, the border itself and points outside, where a leak would show.
TEST_F(TurtleTest, PaintFillsFromThePenAndTakesItsColour) {
  drawTurtle(screen, "BM100,100C4R10D10L10U10");
  drawTurtle(screen, "BM105,105P2,4");
  expectPen(P(105, 105));
  EXPECT_EQ(screen.drawingColour(), 2);
  EXPECT_EQ(screen.pixelColour(101, 101), 2);
  EXPECT_EQ(screen.pixelColour(109, 109), 2);
  EXPECT_EQ(screen.pixelColour(100, 100), 4);
  EXPECT_EQ(screen.pixelColour(111, 105), 0);
  EXPECT_EQ(screen.pixelColour(90, 90), 0);
  drawTurtle(screen, "BM50,50U3");  // later lines use the paint colour
  EXPECT_EQ(screen.pixelColour(50, 48), 2);
}

// A refused string ends with "Illegal function call"; what came before it is done.
TEST_F(TurtleTest, RefusedStrings) {
  // The tails cover unknown letters, missing numbers and values out of range: TA beyond 360 either
  // way, A outside 0 to 3, S outside 1 to 255. Unlike the moves, A, C and S have no default
  // number. M and P need both of theirs, and a fifth digit may be followed by nothing but blanks.
  const std::vector<const char*> bad = {
      "Z",   "X",   ";",   ",",  "=",   "T45", "T",       "TB",      "TA361",   "TA-361",   "TA",  "TA-",   "A4",
      "A-1", "A",   "AU",  "C",  "CU",  "S0",  "S256",    "S-1",     "S",       "SU",       "M10", "M10;5", "M10 5",
      "M",   "M5,", "M+5", "P1", "P1,", "P",   "U123456", "U12345U", "U12345,", "TA00045U", "U-",  "U,"};
  // Each tail follows a valid move, so the test also shows that a refusal does not undo earlier
  // drawing and that the refused command adds no pixels.
  for (const char* tail : bad) {
    SCOPED_TRACE(tail);
    screen.setGraphicsMode();
    expected.setGraphicsMode();
    std::string commands = std::string("BM300,130U5") + tail;
    try {
      drawTurtle(screen, commands);
      // Reached only when no exception came. It records the failure without ending the test, so
      // the remaining tails are still tried.
      ADD_FAILURE() << "not refused";
    } catch (const FatalError& e) {
      EXPECT_STREQ(e.what(), "Illegal function call");
    }
    // The move before the fault has been drawn.
    expected.rasterLine(P(300, 130), P(300, 125), 15);
    EXPECT_TRUE(samePixels(screen, expected));
    EXPECT_EQ(screen.cursorX(), 300);
  }
}

// Counterpart of the refused strings, just inside the same limits. It checks acceptance alone, not
// what is drawn; a lone prefix and a blank string are valid.
TEST_F(TurtleTest, AcceptedLimits) {
  const std::vector<const char*> good = {"TA360",   "TA-360",     "TA0",    "A0", "A3", "S1", "S255", "U12345",
                                         "U12345 ", "U1 2 3 4 5", "U1234D", "C0", "B",  "N",  "",     "  \t"};
  for (const char* commands : good) {
    SCOPED_TRACE(commands);
    screen.setGraphicsMode();
    EXPECT_NO_THROW(drawTurtle(screen, commands));
  }
}

// --- the game's boat drawing and collision probes ---

int hullTurn(int heading) { return (8 - heading) * 45; }

// One way to draw the boom from the mast. The extra turn is added to the hull's turn, and shape
// merely labels a failure message.
struct SailCommand {
  int shape;
  int extraTurn;
  const char* move;
};
// In the order of the boom-end columns below: shapes 0, 3, 6, 9, 1, 4, 7.
const SailCommand kSails[7] = {{0, 0, "D15"},  {3, 15, "D15"}, {6, 45, "D15"}, {9, 0, "R30"},
                               {1, 75, "L30"}, {4, 45, "L30"}, {7, 0, "L30"}};

// Expected pen stops for one heading, as offsets from (300, 130). The first corner is the start
// and the others follow one hull move each; the mast is reached by a blank step from the last
// corner, and every boom end is measured from a fresh hull.
struct BoatRow {
  Point16 corners[7];
  Point16 mast;
  Point16 boom[7];
};

// One row per heading. Opposite headings are close to mirror images but not always exact ones: the
// mast is at (18, -3) for heading 1 and at (-17, 3) for heading 5. The rows therefore cannot be
// derived from each other by changing signs.
const BoatRow kBoat[8] = {
    {{P(0, 0), P(0, -10), P(7, -17), P(14, -10), P(14, 10), P(1, 10), P(1, 0)},
     P(8, -7),
     {P(8, 8), P(17, 7), P(33, 4), P(38, -7), P(0, 5), P(-13, 2), P(-22, -7)}},
    {{P(0, 0), P(17, -7), P(34, -10), P(27, -3), P(-7, 11), P(-16, 7), P(1, 0)},
     P(18, -3),
     {P(-8, 8), P(0, 10), P(18, 12), P(39, 6), P(-8, 4), P(-12, -3), P(-4, -11)}},
    {{P(0, 0), P(24, 0), P(41, 3), P(24, 6), P(-24, 6), P(-24, 0), P(0, 0)},
     P(17, 3),
     {P(-19, 3), P(-18, 7), P(-9, 14), P(17, 16), P(-12, 0), P(-4, -6), P(17, -9)}},
    {{P(0, 0), P(17, 7), P(24, 14), P(7, 11), P(-27, -3), P(-18, -7), P(-1, 0)},
     P(6, 7),
     {P(-19, -3), P(-25, 0), P(-30, 7), P(-15, 16), P(-9, -4), P(6, -5), P(27, -2)}},
    {{P(0, 0), P(0, 10), P(-7, 17), P(-14, 10), P(-14, -10), P(-1, -10), P(-1, 0)},
     P(-8, 7),
     {P(-8, -8), P(-17, -7), P(-33, -4), P(-38, 7), P(0, -5), P(13, -2), P(22, 7)}},
    {{P(0, 0), P(-17, 7), P(-34, 10), P(-27, 3), P(7, -11), P(16, -7), P(-1, 0)},
     P(-17, 3),
     {P(8, -8), P(0, -10), P(-17, -12), P(-39, -6), P(8, -4), P(13, 3), P(4, 11)}},
    {{P(0, 0), P(-24, 0), P(-41, -3), P(-24, -6), P(24, -6), P(24, 0), P(0, 0)},
     P(-17, -3),
     {P(19, -3), P(18, -7), P(9, -14), P(-17, -16), P(12, 0), P(4, 6), P(-17, 9)}},
    {{P(0, 0), P(-17, -7), P(-24, -14), P(-7, -11), P(27, 3), P(18, 7), P(1, 0)},
     P(-6, -7),
     {P(19, 3), P(25, 0), P(30, -7), P(15, -16), P(9, 4), P(-6, 5), P(-27, 2)}},
};

// Meaningful only after the string has moved to (300, 130), the anchor that all the tables use.
Point16 offsetFromAnchor(const Screen& s) { return P(s.cursorX() - 300, s.cursorY() - 130); }

TEST_F(TurtleTest, BoatHullMastAndBoomOffsetsForEveryHeading) {
  // The outline does not close exactly. At heading 0, E7 and F7 go 14 columns right and L13 comes
  // back 13, so the last corner is (1, 0); BE7 then leads to the mast at (8, -7).
  const char* hullMoves[6] = {"U10", "E7", "F7", "D20", "L13", "U10"};
  for (int h = 0; h < 8; ++h) {
    SCOPED_TRACE("heading " + std::to_string(h));
    const BoatRow& row = kBoat[h];
    // The hull is walked again for every sail, because the boom must start with the pen and
    // remainders that the hull leaves, not with those of the previous boom.
    for (int s = 0; s < 7; ++s) {
      SCOPED_TRACE("sail shape " + std::to_string(kSails[s].shape));
      screen.setGraphicsMode();
      drawTurtle(screen, "C4BM300,130");
      EXPECT_EQ(offsetFromAnchor(screen), row.corners[0]);
      drawTurtle(screen, turnText(hullTurn(h)));
      for (int m = 0; m < 6; ++m) {
        drawTurtle(screen, hullMoves[m]);
        EXPECT_EQ(offsetFromAnchor(screen), row.corners[m + 1]) << "after " << hullMoves[m];
      }
      // The blank step to the mast is turned by the hull's turn.
      drawTurtle(screen, "C15BE7");
      EXPECT_EQ(offsetFromAnchor(screen), row.mast);
      // Taking off a full turn keeps the number within what TA accepts: at heading 0 with 75
      // extra, 360 + 75 = 435 would be refused, while 75 points the same way. The lowest value is
      // -315, at heading 7.
      int sailTurn = hullTurn(h) - 360 + kSails[s].extraTurn;
      drawTurtle(screen, turnText(sailTurn) + kSails[s].move);
      EXPECT_EQ(offsetFromAnchor(screen), row.boom[s]);
    }
  }
}

TEST_F(TurtleTest, WholeBoatStringsMatchStepwiseInterpretation) {
  // The two strings the game sends draw the same pixels as the piecewise
  // interpretation, and the hull lines are red with a white boom.
  for (int h = 0; h < 8; ++h) {
    SCOPED_TRACE("heading " + std::to_string(h));
    screen.setGraphicsMode();
    expected.setGraphicsMode();
    std::string hull = turnText(hullTurn(h)) + "U10E7F7D20L13U10";
    // Everything goes in as one string, so the fractions must carry across the corners just as
    // they do when each move is sent alone. R30 with no extra turn is the sail in boom column 3.
    drawTurtle(screen, "C4BM300,130" + hull + "C15BE7" + turnText(hullTurn(h) - 360) + "R30");
    const BoatRow& row = kBoat[h];
    std::vector<Point16> corners;
    for (const auto& c : row.corners) corners.push_back(P(c.x + 300, c.y + 130));
    expectPolyline(corners, 4);
    // Drawn after the hull, as in the string, so that the boom's colour wins wherever the two
    // cross. The blank step to the mast leaves no line.
    expected.rasterLine(P(row.mast.x + 300, row.mast.y + 130), P(row.boom[3].x + 300, row.boom[3].y + 130), 15);
    EXPECT_TRUE(samePixels(screen, expected));
  }
}

// Each probe starts where the previous one stopped, so the order of the moves matters. At heading
// 0 they run to (-10, 0), (-5, -19), (18, -19), (23, 0), (23, 12) and (-10, 12).
TEST_F(TurtleTest, CollisionProbeOffsetsForEveryHeading) {
  const char* probeMoves[6] = {"BL10", "BR5BU19", "BR23", "BR5BD19", "BD12", "BL33"};
  const Point16 probes[8][6] = {
      {P(-10, 0), P(-5, -19), P(18, -19), P(23, 0), P(23, 12), P(-10, 12)},
      {P(-7, -3), P(29, -15), P(45, -8), P(16, 7), P(-4, 15), P(-27, 6)},
      {P(0, -4), P(45, -2), P(45, 8), P(0, 10), P(-29, 10), P(-29, -4)},
      {P(7, -3), P(36, 12), P(19, 19), P(-16, 7), P(-37, -2), P(-13, -11)},
      {P(10, 0), P(5, 19), P(-18, 19), P(-23, 0), P(-23, -12), P(10, -12)},
      {P(7, 3), P(-29, 15), P(-45, 8), P(-16, -7), P(4, -15), P(27, -6)},
      {P(0, 4), P(-45, 2), P(-45, -8), P(0, -10), P(29, -10), P(29, 4)},
      {P(-7, 3), P(-36, -12), P(-19, -19), P(16, -7), P(37, 2), P(13, 11)},
  };
  for (int h = 0; h < 8; ++h) {
    SCOPED_TRACE("heading " + std::to_string(h));
    screen.setGraphicsMode();
    drawTurtle(screen, "BM300,130");
    for (int p = 0; p < 6; ++p) {
      drawTurtle(screen, turnText(hullTurn(h)) + probeMoves[p]);
      EXPECT_EQ(offsetFromAnchor(screen), probes[h][p]) << "probe " << p + 1;
    }
    // All the probe moves carry the B prefix, so walking round the boat must not mark the picture.
    EXPECT_EQ(countNonZero(screen), 0);
  }
}

}  // namespace
}  // namespace marevol
