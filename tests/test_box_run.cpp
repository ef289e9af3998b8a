// A run of boxes (Screen::fillBoxRun) leaves exactly the pixels that filling
// its boxes one by one leaves, however the screen was written between two
// runs: whether a run is filled again or found still held must never show.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "machine/screen.hpp"
#include "machine/turtle.hpp"
#include "machine/write_stamps.hpp"

namespace marevol {
namespace {

using BoxList = std::vector<Screen::BoxFill>;

// Overlapping boxes, one partly and one wholly off the screen, one in the
// foreground colour (-1), one a single column as the course draws them.
const BoxList kRun = {
    {{100, 20}, {180, 90}, 4},   {{150, 60}, {260, 120}, 14}, {{600, 150}, {700, 260}, 2},
    {{-50, -50}, {-10, -10}, 5}, {{110, 30}, {110, 170}, 6},  {{300, 100}, {360, 140}, -1},
};

BoxList moved(BoxList run) {
  run[1].a.x = static_cast<std::int16_t>(run[1].a.x + 1);
  run[1].b.x = static_cast<std::int16_t>(run[1].b.x + 1);
  return run;
}

void fillOneByOne(Screen& screen, const BoxList& run) {
  for (const Screen::BoxFill& b : run) screen.fillBox(b.a, b.b, b.colour);
}

struct Write {
  const char* what;
  std::function<void(Screen&)> apply;
};

// Writes between two runs: over the run's boxes, beside them, and everywhere.
const std::vector<Write> kWrites = {
    {"nothing", [](Screen&) {}},
    {"a line across a box",
     [](Screen& s) {
       s.drawLine(Point16{90, 50}, Point16{200, 55}, 15);
     }},
    {"a line beside the boxes",
     [](Screen& s) {
       s.drawLine(Point16{400, 10}, Point16{420, 12}, 15);
     }},
    {"a line into the column",
     [](Screen& s) {
       s.drawLine(Point16{110, 100}, Point16{110, 101}, 0);
     }},
    {"a box over part of one",
     [](Screen& s) {
       s.fillBox(Point16{170, 80}, Point16{175, 85}, 1);
     }},
    {"a box of the same colour",
     [](Screen& s) {
       s.fillBox(Point16{100, 20}, Point16{101, 21}, 4);
     }},
    {"text over a box",
     [](Screen& s) {
       s.locateText(4, 14);
       s.printText("Wind", false);
     }},
    {"text that wraps",
     [](Screen& s) {
       s.locateText(9, 78);
       s.printText("guter Wind", false);
     }},
    {"text that scrolls the window",
     [](Screen& s) {
       s.locateText(24, 1);
       s.printText("x", true);
     }},
    {"a flood fill", [](Screen& s) { s.floodFill(500, 50, 3, 3); }},
    {"a cleared screen", [](Screen& s) { s.clearScreen(); }},
    {"graphics mode again", [](Screen& s) { s.setGraphicsMode(); }},
    {"another foreground colour", [](Screen& s) { s.setColours(12, std::nullopt); }},
    {"a turtle string", [](Screen& s) { drawTurtle(s, "BM150,50C7R20D20L20U20"); }},
    {"the other run", [](Screen& s) { s.fillBoxRun(moved(kRun).data(), kRun.size()); }},
};

void expectSamePixels(const Screen& got, const Screen& want, const std::string& what) {
  ASSERT_EQ(0, std::memcmp(got.pixels(), want.pixels(), static_cast<std::size_t>(kScreenWidth) * kScreenHeight))
      << what;
}

TEST(BoxRun, LeavesWhatFillingEachBoxLeaves) {
  for (const Write& write : kWrites) {
    for (const BoxList& run : {kRun, moved(kRun)}) {
      Screen screen, reference;
      for (Screen* s : {&screen, &reference}) s->drawLine(Point16{0, 0}, Point16{639, 199}, 9);
      // Filled, held, written over, filled again, held again.
      for (int step = 0; step < 5; ++step) {
        const std::string what = std::string(write.what) + ", step " + std::to_string(step);
        if (step == 2) {
          write.apply(screen);
          write.apply(reference);
        }
        screen.fillBoxRun(run.data(), run.size());
        fillOneByOne(reference, run);
        expectSamePixels(screen, reference, what);
      }
    }
  }
}

// A copy of a screen carries what its run holds with its pixels; the
// original and the copy then go their own ways.
TEST(BoxRun, ScreenCopiesKeepTheirOwnRuns) {
  Screen screen, reference;
  screen.fillBoxRun(kRun.data(), kRun.size());
  fillOneByOne(reference, kRun);
  Screen copy = screen;
  Screen copyReference = reference;
  screen.drawLine(Point16{120, 40}, Point16{170, 40}, 0);
  reference.drawLine(Point16{120, 40}, Point16{170, 40}, 0);
  for (int i = 0; i < 2; ++i) {
    screen.fillBoxRun(kRun.data(), kRun.size());
    fillOneByOne(reference, kRun);
    copy.fillBoxRun(kRun.data(), kRun.size());
    fillOneByOne(copyReference, kRun);
    expectSamePixels(screen, reference, "the original");
    expectSamePixels(copy, copyReference, "the copy");
  }
  // An assignment brings the other screen's pixels and what they hold.
  copy.drawLine(Point16{300, 110}, Point16{350, 110}, 0);
  copyReference.drawLine(Point16{300, 110}, Point16{350, 110}, 0);
  screen = copy;
  reference = copyReference;
  screen.fillBoxRun(kRun.data(), kRun.size());
  fillOneByOne(reference, kRun);
  expectSamePixels(screen, reference, "after an assignment");
}

// More boxes than a run remembers are all filled, in order, every time.
TEST(BoxRun, LongRunsAreFilledInOrder) {
  BoxList run;
  for (std::size_t i = 0; i < Screen::kBoxRunCapacity + 10; ++i) {
    const auto x = static_cast<std::int16_t>(100 + 3 * i);
    run.push_back({{x, 10}, {static_cast<std::int16_t>(x + 20), 60}, static_cast<std::int16_t>(i % 16)});
  }
  Screen screen, reference;
  for (int step = 0; step < 3; ++step) {
    if (step == 1) {
      screen.drawLine(Point16{100, 30}, Point16{600, 30}, 15);
      reference.drawLine(Point16{100, 30}, Point16{600, 30}, 15);
    }
    screen.fillBoxRun(run.data(), run.size());
    fillOneByOne(reference, run);
    expectSamePixels(screen, reference, "step " + std::to_string(step));
  }
}

// The pixels can be written only through a write that stamps them: a screen
// and its pixels hand out nothing else that could write them.
static_assert(std::is_same_v<decltype(std::declval<Screen&>().pixels()), const std::uint8_t*>);
static_assert(std::is_same_v<decltype(std::declval<StampedPixels&>().data()), const std::uint8_t*>);

// A write stamps every tile it touches and none other.
TEST(BoxRun, WritesStampTheTilesTheyTouch) {
  struct Case {
    const char* what;
    int xl, yl, xh, yh;
  };
  const Case kCases[] = {
      {"one pixel", 33, 9, 33, 9},
      {"a tile's last pixel", 31, 7, 31, 7},
      {"across tile edges", 30, 6, 64, 16},
      {"the last tile", 639, 199, 639, 199},
  };
  constexpr int kTw = WriteStamps::kTileWidth, kTh = WriteStamps::kTileHeight;
  for (const Case& c : kCases) {
    StampedPixels pixels;
    const std::uint64_t before = pixels.stamps().clock();
    std::uint8_t* corner = pixels.writeRect(c.xl, c.yl, c.xh, c.yh);
    EXPECT_EQ(corner, pixels.data() + c.yl * kScreenWidth + c.xl) << c.what;
    for (int ty = 0; ty < WriteStamps::kRows; ++ty) {
      for (int tx = 0; tx < WriteStamps::kColumns; ++tx) {
        const bool touched = tx >= c.xl / kTw && tx <= c.xh / kTw && ty >= c.yl / kTh && ty <= c.yh / kTh;
        EXPECT_EQ(!touched, pixels.stamps().untouchedSince(before, tx * kTw, ty * kTh, tx * kTw, ty * kTh))
            << c.what << ", tile " << tx << "," << ty;
      }
    }
    const std::uint64_t afterRect = pixels.stamps().clock();
    pixels.writeAll();
    EXPECT_FALSE(pixels.stamps().untouchedSince(afterRect, 600, 190, 600, 190)) << c.what << ", then all";
  }
}

}  // namespace
}  // namespace marevol
