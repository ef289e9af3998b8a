// Fuzz target: a whole course file played headless.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "flow/course_loading.hpp"
#include "flow/run_game.hpp"
#include "flow/startup.hpp"
#include "fuzz/targets/fuzz_targets.hpp"
#include "fuzz/targets/race_watch.hpp"
#include "machine/fatal.hpp"
#include "platform/headless/headless_backend.hpp"
#include "program/trace.hpp"
#include "sim/frame_loop.hpp"
#include "support/quiet_headless.hpp"
#include "support/temp_dir.hpp"

namespace marevol::fuzz {

namespace {

// Race frames of the first run (the program as it runs, with a frame limit).
constexpr std::uint64_t kFramesOfFullRun = 48;
// Second run: frames per course, and frames in all; courses after that are
// still loaded, without frames.
constexpr std::uint64_t kFramesPerCourse = 2;
constexpr std::uint64_t kFramesOfCourseRun = 240;
constexpr std::uint8_t kCtrlZ = 26;

// The bytes that steer a run; reads 0 once they are used up.
class Steering {
 public:
  Steering(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t* end = data + size;
    const std::uint8_t* z = std::find(data, end, kCtrlZ);
    if (z != end) {
      bytes_.assign(z + 1, end);
      return;
    }
    // No Ctrl-Z: steering bytes from a hash of the whole input, so that inputs
    // that are plain course files are still played with some keys.
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t k = 0; k < size; ++k) h = (h ^ data[k]) * 1099511628211ull;
    for (int k = 0; k < 64; ++k) {
      h += 0x9E3779B97F4A7C15ull;
      std::uint64_t z64 = h;
      z64 = (z64 ^ (z64 >> 30)) * 0xBF58476D1CE4E5B9ull;
      z64 = (z64 ^ (z64 >> 27)) * 0x94D049BB133111EBull;
      z64 ^= z64 >> 31;
      bytes_.push_back(static_cast<std::uint8_t>(z64));
    }
  }
  std::uint8_t next() { return pos_ < bytes_.size() ? bytes_[pos_++] : 0; }
  std::vector<std::uint8_t> rest() const { return {bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), bytes_.end()}; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

struct Plan {
  Script script;
  HeadlessOptions options;
  std::string commandLine;
};

void typeText(std::vector<KeyDown>& keys, std::string_view text) {
  for (char c : text) keys.push_back(KeyDown::character(static_cast<std::uint8_t>(c)));
}

// The keys of one frame from one steering byte.
std::vector<KeyDown> frameKeys(std::uint8_t b) {
  std::vector<KeyDown> keys;
  const int repeat = 1 + ((b >> 3) & 3);
  auto add = [&](KeyDown k, int n) {
    for (int r = 0; r < n; ++r) keys.push_back(k);
  };
  switch (b & 7) {
    case 0: break;
    case 1: add(KeyDown::extended(KeyDown::kScanRight), repeat); break;
    case 2: add(KeyDown::extended(KeyDown::kScanLeft), repeat); break;
    case 3: add(KeyDown::extended(KeyDown::kScanUp), repeat); break;
    case 4: add(KeyDown::extended(KeyDown::kScanDown), repeat); break;
    case 5: add(KeyDown::character(' '), 1 + (b >> 6)); break;
    case 6:
      if (b >> 3 == 31)
        add(KeyDown::character(27), 1);  // Esc
      else if (b >> 3 == 30)
        add(KeyDown::extended(KeyDown::kScanF10), 1);
      else
        add(KeyDown::character(static_cast<std::uint8_t>('a' + (b >> 3))), 1);
      break;
    case 7:
      // A burst that can overfill the type-ahead buffer.
      for (int n = 0; n < 12 * (b >> 3); ++n)
        keys.push_back(KeyDown::extended(n % 2 ? KeyDown::kScanLeft : KeyDown::kScanRight));
      break;
  }
  return keys;
}

Plan makePlan(Steering& s) {
  Plan plan;
  plan.options = support::quietHeadless();
  const std::uint8_t mode = s.next();
  std::vector<std::vector<KeyDown>>& waits = plan.script.waits;
  switch (mode & 3) {
    case 0: waits.push_back({KeyDown::modifier()}); break;  // a key ends the title
    case 1: waits.push_back({}); break;                     // the title runs its 20 seconds
    case 2: {                                               // F10 and a file name
      waits.push_back({KeyDown::extended(KeyDown::kScanF10)});
      std::vector<KeyDown> answer;
      switch (s.next() % 8) {
        case 0: typeText(answer, "marevol.dat"); break;
        case 1: typeText(answer, "MAREVOL.DAT"); break;
        case 2: break;                         // empty answer
        case 3: typeText(answer, "."); break;  // a directory
        case 4: typeText(answer, "nodir/marevol.dat"); break;
        case 5: typeText(answer, "a,b"); break;  // asked again
        case 6: typeText(answer, "\"marevol.dat\""); break;
        default: {
          // Free text without '/', so that any name stays in the directory.
          const int n = s.next() % 16;
          for (int k = 0; k < n; ++k) {
            std::uint8_t c = s.next();
            if (c == '/') c = '_';
            answer.push_back(KeyDown::character(c));
          }
        }
      }
      answer.push_back(KeyDown::character(13));
      waits.push_back(std::move(answer));
      std::vector<KeyDown> again;  // for an answer that is asked again
      typeText(again, "Marevol.Dat\r");
      waits.push_back(std::move(again));
      break;
    }
    default: waits.push_back({KeyDown::character(' ')}); break;  // Space at the title
  }
  if (mode & 4) {
    const int n = s.next() % 12;
    for (int k = 0; k < n; ++k) plan.commandLine += static_cast<char>(s.next());
  }
  if (mode & 8) {
    plan.options.start = TimeOfDay{s.next() % 24, s.next() % 60, s.next() % 60, s.next() % 100};
  } else if (mode & 16) {
    plan.options.start = TimeOfDay{23, 59, 59, s.next() % 100};  // across midnight
  }
  const std::vector<std::uint8_t> keys = s.rest();
  if (!keys.empty()) {
    for (std::uint64_t f = 1; f <= kFramesOfFullRun + kFramesOfCourseRun; ++f) {
      std::vector<KeyDown> k = frameKeys(keys[(f - 1) % keys.size()]);
      if (!k.empty()) plan.script.frameKeys[f] = std::move(k);
    }
  }
  return plan;
}

// The backend of a fuzzed run, the game on it, and the check of every frame.
class FuzzRun {
 public:
  explicit FuzzRun(const Plan& plan)
      : backend_(plan.script, plan.options),
        watch_([this] { checkFrame(); }),
        traceOut_(&watch_),
        trace_(traceOut_),
        svc_(backend_, plan.commandLine),
        game_(svc_) {
    svc_.setTrace(&trace_);
  }
  Game& game() { return game_; }

  // Throws the first breach of the frame invariants that the run met.
  void verify() const {
    if (!breach_.empty()) throw PropertyViolation(breach_);
  }

 private:
  void checkFrame() {
    if (!breach_.empty()) return;
    const std::string breach = frameInvariantBreach(game_.st);
    if (!breach.empty()) breach_ = "after frame " + std::to_string(svc_.frame()) + ": " + breach;
  }

  HeadlessBackend backend_;
  FrameWatch watch_;
  std::ostream traceOut_;
  Trace trace_;
  Service svc_;
  Game game_;
  std::string breach_;
};

// The program's own run, with a frame limit.
void fullRun(const Plan& plan) {
  FuzzRun run(plan);
  run.game().frameLimit = kFramesOfFullRun;
  try {
    runGame(run.game());
  } catch (const ProgramEnd&) {
  }
  run.verify();
}

// Every course of the file in turn: each gets a few frames and is then taken
// as completed (a crash, too, moves on to the next course instead of costing
// a life), through the game's own completion and load steps, so that every
// course is loaded and drawn. A fatal error is reported by the game.
void everyCourse(const Plan& plan) {
  FuzzRun run(plan);
  Game& game = run.game();
  Service& svc = game.svc;
  int course = -1;
  std::uint64_t courseFrames = 0;
  try {
    Transfer next = startGame(game);
    while (next != Transfer::Quit) {
      if (next != Transfer::Run) {
        next = advance(game, next);
        continue;
      }
      if (game.coursesLoaded != course) {
        course = game.coursesLoaded;
        courseFrames = 0;
      }
      const std::uint64_t left = kFramesOfCourseRun > svc.frame() ? kFramesOfCourseRun - svc.frame() : 0;
      const std::uint64_t frames = std::min(kFramesPerCourse - courseFrames, left);
      if (frames == 0) {
        next = Transfer::Complete;
        continue;
      }
      const std::uint64_t before = svc.frame();
      game.frameLimit = before + frames;
      next = runFrames(game);
      courseFrames += svc.frame() - before;
      if (next == Transfer::Quit && svc.frame() >= *game.frameLimit) next = Transfer::Complete;
      if (next == Transfer::Crash) next = Transfer::Complete;
    }
  } catch (const FatalError& e) {
    try {
      showFatalReport(svc, e.what());
    } catch (const ProgramEnd&) {
    }
  } catch (const ProgramEnd&) {
  }
  run.verify();
}

}  // namespace

int fuzzCourseFile(const std::uint8_t* data, std::size_t size) {
  // One private folder per process, removed at its end, holding the course file.
  static const support::TempDir dir("marevol-fuzz");
  dir.write(kDefaultCourseFile, std::string(reinterpret_cast<const char*>(data), size));
  Steering steering(data, size);
  const Plan plan = makePlan(steering);
  support::InDirectory here(dir.path());
  fullRun(plan);
  everyCourse(plan);
  return 0;
}

}  // namespace marevol::fuzz
