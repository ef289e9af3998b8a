// A game started the ordinary way (course file, title wait, playfield, first
// course) whose race frames the test runs one at a time, so that it can set
// the state between frames and read the screen after each one. Plus readers
// for what the panel shows: text cells and bar heights.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "flow/startup.hpp"
#include "game_harness.hpp"
#include "machine/font.hpp"
#include "machine/random.hpp"
#include "sim/frame_loop.hpp"
#include "state/game.hpp"

namespace marevol::testing {

struct RaceSetup {
  std::string script{};  // keys and clock readings of the frames; Shift ends the title wait
  std::string course = kOpenWaterCourse;
  std::string commandLine{};
};

class RaceFrames {
 public:
  explicit RaceFrames(const RaceSetup& setup = {})
      : course_(writeCourse(dir_, setup.course)),
        backend_(parseScript("wait Shift\n" + setup.script), support::quietHeadless()),
        svc_(backend_, setup.commandLine),
        game_(svc_) {
    started_ = startGame(game_);
  }

  // Runs the next race frame, numbered from 1 like the script's frames.
  FrameEnd frame() {
    svc_.beginFrame();
    return runFrame(game_);
  }

  Transfer started() const { return started_; }
  RaceState& st() { return game_.st; }
  Screen& screen() { return svc_.screen(); }
  Game& game() { return game_; }
  const HeadlessBackend& backend() const { return backend_; }
  std::uint32_t seed() { return svc_.random().seed(); }

 private:
  static bool writeCourse(const TempDir& dir, const std::string& bytes) {
    dir.write("marevol.dat", bytes);
    return true;
  }

  TempDir dir_;
  bool course_;
  HeadlessBackend backend_;
  Service svc_;
  Game game_;
  Transfer started_ = Transfer::Quit;
};

// The characters that the text cells from (row, column) on show in colour fg
// on colour 0, read from the 640 x 200 colour numbers of a screen; '?' for a
// cell that shows no glyph of the font.
inline std::string cellText(const std::uint8_t* pixels, int row, int column, int length, int fg) {
  auto shows = [&](int col, unsigned code) {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const int want = glyphPixel(static_cast<unsigned char>(code), x, y) ? fg : 0;
        const auto at = static_cast<std::size_t>(8 * (row - 1) + y) * 640 + static_cast<std::size_t>(8 * (col - 1) + x);
        if (pixels[at] != want) return false;
      }
    return true;
  };
  std::string text;
  for (int col = column; col < column + length; ++col) {
    char found = '?';
    for (unsigned code = 32; code < 256 && found == '?'; ++code)
      if (shows(col, code)) found = static_cast<char>(code);
    text += found;
  }
  return text;
}
inline std::string cellText(const Screen& screen, int row, int column, int length, int fg) {
  return cellText(screen.pixels(), row, column, length, fg);
}

// The red rows of a panel bar (counted in its column x over rows 100..160).
inline int barRedRows(const Screen& screen, int x) {
  int n = 0;
  for (int y = 100; y <= 160; ++y) n += screen.pixelColour(x, y) == 4;
  return n;
}
inline constexpr int kWindBarX = 20, kSpeedBarX = 50, kFuelBarX = 80;

// A clock reading, as the script writes it, at which the frame's reseed from
// a generator holding `seed` makes the wind dice show `dice`.
inline std::string clockGivingDice(std::uint32_t seed, int dice) {
  for (long h = 4320000; h < 4330000; ++h) {  // from 12:00:00.00 on, in hundredths
    RandomGenerator g;
    g.setSeed(seed);
    g.reseedRandom(static_cast<double>(static_cast<float>(static_cast<long double>(h) / 100.0L)));
    if (std::floor(static_cast<long double>(g.nextRandom()) * 350.0L) == dice) {
      std::string cents = std::to_string(h % 100);
      if (cents.size() < 2) cents.insert(0, "0");
      return std::to_string(h / 100).append(".").append(cents);
    }
  }
  return "";
}

}  // namespace marevol::testing
