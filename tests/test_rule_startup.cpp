// Start-up as the player sees it: the title screen during its wait, and what
// the F10 prompt leaves under the playfield.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "race_frames.hpp"

namespace marevol {
namespace {

using testing::cellText;
using testing::kOpenWaterCourse;
using testing::TempDir;

// Keeps the first picture the game shows (the title, shown as its wait begins).
class FirstPicture : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void present(const Screen& screen) override {
    HeadlessBackend::present(screen);
    if (pixels.empty()) pixels.assign(screen.pixels(), screen.pixels() + 640 * 200);
  }
  std::vector<std::uint8_t> pixels;
};

// Runs start-up up to the first frame; the course file is the open water.
struct StartedGame {
  explicit StartedGame(const std::string& script, const std::string& courseFile = "marevol.dat")
      : backend(parseScript(script), support::quietHeadless()), svc(backend, ""), game(svc) {
    dir.write(courseFile, kOpenWaterCourse);
    started = startGame(game);
  }
  TempDir dir;
  FirstPicture backend;
  Service svc;
  Game game;
  Transfer started = Transfer::Quit;
};

TEST(RuleStartup, TitleScreenRows) {
  StartedGame g("wait Shift\n");
  ASSERT_EQ(g.started, Transfer::Run);
  ASSERT_FALSE(g.backend.pixels.empty());
  const std::uint8_t* title = g.backend.pixels.data();
  const std::string blankRow(80, ' ');
  for (int row : {1, 3, 4, 6}) EXPECT_EQ(cellText(title, row, 1, 80, 15), blankRow) << "row " << row;
  for (int row = 8; row <= 25; ++row) EXPECT_EQ(cellText(title, row, 1, 80, 15), blankRow) << "row " << row;
  EXPECT_EQ(cellText(title, 2, 1, 80, 15), std::string(26, ' ') + "MAREVOL II" + std::string(44, ' '));
  // The two credit lines start in columns 16 and 17.
  EXPECT_EQ(cellText(title, 5, 1, 15, 15), std::string(15, ' '));
  EXPECT_NE(cellText(title, 5, 16, 1, 15), " ");
  EXPECT_EQ(cellText(title, 7, 1, 16, 15), std::string(16, ' '));
  EXPECT_NE(cellText(title, 7, 17, 1, 15), " ");
}

// True when every pixel of the glyph of ch in the text cell has colour fg and
// no other pixel of the cell has it (the cell's other pixels may be anything).
bool glyphIn(const Screen& screen, int row, int column, unsigned char ch, int fg) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if ((screen.pixelColour(8 * (column - 1) + x, 8 * (row - 1) + y) == fg) != glyphPixel(ch, x, y)) return false;
  return true;
}

// "Dateiname: kurs.dat" stays on row 1 in white; the panel fill covers it up
// to x 109 and the water fill stops at its letters from x 112 on.
TEST(RuleStartup, PromptAndAnswerUnderThePlayfield) {
  StartedGame g("wait F10 \"kurs.dat\" Enter\n", "kurs.dat");
  ASSERT_EQ(g.started, Transfer::Run);
  const Screen& s = g.svc.screen();
  const std::string line = "Dateiname: kurs.dat";
  for (int column = 15; column <= static_cast<int>(line.size()); ++column)
    EXPECT_TRUE(glyphIn(s, 1, column, static_cast<unsigned char>(line[static_cast<std::size_t>(column - 1)]), 15))
        << "column " << column;
  EXPECT_TRUE(glyphIn(s, 1, 20, ' ', 15));
  for (int x = 0; x < 110; ++x) EXPECT_EQ(s.pixelColour(x, 3), 11) << "x " << x;
}

// The F10 trap ends with start-up, a pending mark with it: in the race F10 is
// an ordinary extended key that reaches the buffer (and the key poll ignores).
TEST(RuleStartup, F10IsAnOrdinaryKeyInTheRace) {
  const std::pair<const char*, const char*> starts[] = {{"wait Shift\n", "marevol.dat"},
                                                        {"wait F10 \"kurs.dat\" Enter\n", "kurs.dat"}};
  for (const auto& [script, file] : starts) {
    StartedGame g(script, file);
    ASSERT_EQ(g.started, Transfer::Run) << script;
    Keyboard& keys = g.svc.keyboard();
    EXPECT_FALSE(keys.f10TrapEnabled()) << script;
    keys.keyDown(KeyDown::extended(KeyDown::kScanF10));
    EXPECT_FALSE(keys.f10Pending()) << script;
    ASSERT_EQ(keys.size(), 1u) << script;
    EXPECT_EQ(keys.readKey(), KeyText::extended(KeyDown::kScanF10)) << script;
  }
}

}  // namespace
}  // namespace marevol
