// Soak: long headless runs with seeded random keys. Every race frame is checked
// against the invariants of the game state, and the resident memory at the end
// of the run must be what it was after its first part.
//
// By default each run is moderate (200 000 race frames over the default course
// file, 100 000 over a file of generated courses). MAREVOL_SOAK_FRAMES=N sets
// the frames of every run, for example the full run of a million frames:
//   MAREVOL_SOAK_FRAMES=1000000 marevol_tests --gtest_filter='Soak.*'
// A game that ends (Esc, game over, victory) is followed by a new one until the
// frames are used up. Each run prints its figures, peak resident memory included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "flow/run_game.hpp"
#include "fuzz/targets/race_watch.hpp"
#include "game_harness.hpp"
#include "machine/fatal.hpp"
#include "platform/headless/headless_backend.hpp"
#include "program/trace.hpp"
#include "support/process_memory.hpp"
#include "support/quiet_headless.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define MAREVOL_SOAK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MAREVOL_SOAK_UNDER_ASAN 1
#endif
#endif

namespace marevol {
namespace {

// A reproducible generator (splitmix64), the same on every platform.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint64_t below(std::uint64_t n) { return next() % n; }

 private:
  std::uint64_t state_;
};

// The headless backend with random keys before every key poll: mostly none,
// often one control key, now and then a burst that overfills the type-ahead
// buffer, and very rarely Esc.
class RandomKeyBackend : public HeadlessBackend {
 public:
  explicit RandomKeyBackend(Rng& rng) : HeadlessBackend(Script{}, support::quietHeadless()), rng_(rng) {}

  void beginFrame(std::uint64_t frame) override {
    HeadlessBackend::beginFrame(frame);
    keysDue_ = true;
  }
  void deliverKeys(KeySink& sink) override {
    HeadlessBackend::deliverKeys(sink);
    if (!keysDue_) return;
    keysDue_ = false;
    if (rng_.below(20000) == 0) {
      sink.keyDown(KeyDown::character(27));
      return;
    }
    const std::uint64_t r = rng_.below(1000);
    if (r < 650) return;
    if (r < 740)
      sink.keyDown(KeyDown::extended(KeyDown::kScanRight));
    else if (r < 830)
      sink.keyDown(KeyDown::extended(KeyDown::kScanLeft));
    else if (r < 900)
      sink.keyDown(KeyDown::extended(KeyDown::kScanUp));
    else if (r < 940)
      sink.keyDown(KeyDown::extended(KeyDown::kScanDown));
    else if (r < 975)
      sink.keyDown(KeyDown::character(' '));
    else if (r < 995)
      sink.keyDown(KeyDown::character(static_cast<std::uint8_t>('a' + rng_.below(26))));
    else {
      static constexpr std::uint8_t kScans[] = {KeyDown::kScanRight, KeyDown::kScanLeft, KeyDown::kScanUp,
                                                KeyDown::kScanDown, KeyDown::kScanF10};
      const std::uint64_t n = 1 + rng_.below(400);
      for (std::uint64_t k = 0; k < n; ++k) sink.keyDown(KeyDown::extended(kScans[rng_.below(5)]));
    }
  }

 private:
  Rng& rng_;
  bool keysDue_ = false;
};

std::uint64_t framesFromEnvironment(std::uint64_t byDefault) {
  const char* text = std::getenv("MAREVOL_SOAK_FRAMES");
  if (text == nullptr || *text == '\0') return byDefault;
  char* end = nullptr;
  const unsigned long long n = std::strtoull(text, &end, 10);
  if (*end != '\0' || n == 0) {
    ADD_FAILURE() << "MAREVOL_SOAK_FRAMES must be a whole number >= 1, not \"" << text << "\"";
    return byDefault;
  }
  return n;
}

struct SoakFigures {
  std::uint64_t frames = 0;
  std::uint64_t games = 0;
  std::map<std::string, std::uint64_t, std::less<>> events;
  std::uint64_t rssAfterFirstPart = 0, rssAtEnd = 0, peakRss = 0;
  std::string firstBreach;
};

// Plays games on `courseFile` (its bytes, as marevol.dat in a fresh directory)
// until `frames` race frames have run.
SoakFigures soak(const std::string& courseFile, std::uint64_t frames, std::uint64_t seed) {
  testing::TempDir dir;
  dir.write("marevol.dat", courseFile);
  Rng rng(seed);
  SoakFigures fig;
  const std::uint64_t firstPart = frames / 10;
  while (fig.frames < frames) {
    RandomKeyBackend backend(rng);
    std::optional<Game> game;
    fuzz::FrameWatch watch([&] {
      ++fig.frames;
      if (fig.firstBreach.empty()) {
        const std::string breach = fuzz::frameInvariantBreach(game->st);
        if (!breach.empty())
          fig.firstBreach =
              "game " + std::to_string(fig.games) + ", frame " + std::to_string(game->svc.frame()) + ": " + breach;
      }
      if (fig.frames == firstPart) fig.rssAfterFirstPart = support::residentMemory().nowKb;
    });
    watch.setEventCallback([&](std::string_view name) {
      auto it = fig.events.find(name);
      if (it == fig.events.end()) it = fig.events.emplace(std::string(name), 0).first;
      ++it->second;
    });
    std::ostream traceOut(&watch);
    Trace trace(traceOut);
    Service svc(backend, "");
    svc.setTrace(&trace);
    game.emplace(svc);
    game->frameLimit = frames - fig.frames;
    ++fig.games;
    const std::uint64_t framesBefore = fig.frames;
    const std::uint64_t victoriesBefore = fig.events.count("victory") ? fig.events.at("victory") : 0;
    try {
      runGame(*game);
    } catch (const ProgramEnd&) {
    }
    game.reset();
    if (fig.frames == framesBefore) {
      // Only a file without a course ends a game before its first frame.
      const std::uint64_t victories = fig.events.count("victory") ? fig.events.at("victory") : 0;
      if (victories == victoriesBefore) fig.firstBreach = "a game ended before its first frame without victory";
      break;
    }
  }
  const support::ResidentMemory atEnd = support::residentMemory();
  fig.rssAtEnd = atEnd.nowKb;
  fig.peakRss = std::max(atEnd.peakKb, fig.rssAfterFirstPart);
  return fig;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Courses of random obstacles, none on the boat's starting place: long ones
// with many obstacles, and short ones with few, which a drifting boat
// finishes, so that the run also goes from course to course and to victory.
std::string generatedCourses(std::uint64_t seed) {
  Rng rng(seed);
  std::ostringstream out;
  const std::uint64_t colours[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 13, 14};
  for (int course = 0; course < 12; ++course) {
    const bool shortCourse = course % 2 == 0;
    const std::uint64_t obstacles = shortCourse ? 1 + rng.below(3) : 1 + rng.below(29);
    for (std::uint64_t n = 0; n < obstacles; ++n) {
      const std::uint64_t x = 360 + rng.below(shortCourse ? 60 : 1500), y = rng.below(190);
      out << x << ',' << y << ',' << x + 8 + rng.below(shortCourse ? 20 : 80) << ',' << y + 4 + rng.below(40) << ','
          << colours[rng.below(12)] << "\r\n";
    }
    out << "-1\r\n";
  }
  return out.str();
}

void report(const char* name, const SoakFigures& fig) {
  std::ostringstream line;
  line << name << ": " << fig.frames << " frames in " << fig.games << " games;";
  for (const auto& [event, count] : fig.events)
    if (event != "bell" && event != "tone" && event != "load") line << ' ' << event << ' ' << count << ';';
  line << " resident memory " << fig.rssAfterFirstPart << " kB after the first tenth, " << fig.rssAtEnd
       << " kB at the end, peak " << fig.peakRss << " kB";
  std::cout << line.str() << "\n";
  ::testing::Test::RecordProperty("figures", line.str());
}

void expectSteady(const SoakFigures& fig, std::uint64_t frames) {
  EXPECT_EQ(fig.firstBreach, "");
  EXPECT_EQ(fig.frames, frames);
#if defined(MAREVOL_SOAK_UNDER_ASAN) || defined(__EMSCRIPTEN__)
  // The address sanitizer keeps freed memory in quarantine, so resident
  // memory grows with what was freed; under node (the browser build's tests)
  // the figure is node's own, moved by its garbage collector. Only the
  // invariants are checked here.
#else
  ASSERT_GT(fig.rssAfterFirstPart, 0u) << "no resident memory figure from the system";
  // Allocator noise stays well within a megabyte; a leak of even a few bytes a
  // frame over the last nine tenths of the run goes beyond it.
  EXPECT_LE(fig.rssAtEnd, fig.rssAfterFirstPart + 1024) << "resident memory grew during the run";
#endif
}

TEST(Soak, DefaultCourseFileWithRandomKeys) {
  const std::uint64_t frames = framesFromEnvironment(200000);
  const SoakFigures fig = soak(readFile(std::filesystem::path(MAREVOL_SOURCE_DIR) / "data" / "marevol.dat"), frames, 1);
  report("default course file", fig);
  expectSteady(fig, frames);
}

TEST(Soak, GeneratedCoursesWithRandomKeys) {
  const std::uint64_t frames = framesFromEnvironment(100000);
  const SoakFigures fig = soak(generatedCourses(7), frames, 2);
  report("generated courses", fig);
  expectSteady(fig, frames);
  // The run really races: boats crash and finish courses, and games end and
  // start again.
  EXPECT_GT(fig.events.count("crash") ? fig.events.at("crash") : 0, 0u);
  EXPECT_GT(fig.events.count("complete") ? fig.events.at("complete") : 0, 0u);
  EXPECT_GT(fig.games, 1u);
}

}  // namespace
}  // namespace marevol
