// marevol-pilot: plays a course file from the start of the program to its end
// and writes the winning replays: the whole run (all.script) and, for every
// course K, the run up to the completion of course K followed by Esc
// (course-K.script). Each replay holds every key press and every clock reading
// of the run, so playing it back gives exactly the same race.
//
// It is a generating tool, not part of the game or of the build. Build it
// against a built core library and run it from the source directory:
//
//   g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -I. tools/pilot/pilot.cpp
//       build/libmarevol_core.a -lpng -o build/marevol-pilot      (one line)
//   build/marevol-pilot data/marevol.dat data/replays
//
// How it plays: the game runs headless with a backend that chooses the keys of
// every frame. At the start of every attempt at a course it plans the whole
// course at once. The wind of every coming frame is known in advance: the game
// reseeds its random numbers from the clock in every frame, so a copy of the
// game run forward gives the wind of each frame, whatever the boat does. The
// plan is a beam search over the frames, one key (or none) per frame, that
// moves a model of the boat with the game's own sailing step and tests the
// six probe points (placed by the game's own probe placement) against the
// obstacles; it ranks boats by their distance to the finish through open
// water. The real game then plays the plan; whenever the game's state differs
// from the plan (a crash, a new course), it plans again from there.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <queue>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "flow/game.hpp"
#include "platform/fatal.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/numbers.hpp"
#include "platform/script.hpp"
#include "platform/trace.hpp"
#include "sim/frame_loop.hpp"
#include "sim/probes.hpp"
#include "sim/sailing.hpp"

namespace {

using namespace marevol;

constexpr std::uint64_t kNsPerHundredth = 10'000'000;
constexpr std::uint64_t kNsPerDay = 86'400ull * 100 * kNsPerHundredth;
constexpr std::uint64_t kStartNs = 43'200ull * 100 * kNsPerHundredth;  // the headless default 12:00:00.00

// The comment at the top of every replay, after its first line.
const char* const kScriptHeader =
    "# Play it with:  marevol --headless --script THIS_FILE --trace t.jsonl   (in the directory of marevol.dat)\n"
    "# or in the window with --replay THIS_FILE.\n"
    "#\n"
    "# Input script format, one event per line, '#' starts a comment:\n"
    "#   frame N KEY...       keys that go down before the key poll of race frame N\n"
    "#                        (frames count 1, 2, 3, ... over the whole run)\n"
    "#   wait KEY...          keys for the next blocking point (title, crash wait, pause)\n"
    "#   clock N SECONDS...   the clock readings of frame N, in the order the frame takes them\n"
    "# KEY: Right Left Up Down Esc Space Enter Backspace F10 Shift Ctrl Alt, or one character.\n"
    "# The clock readings decide the wind (it is reseeded from the clock in every frame),\n"
    "# so with them the replay is exact.\n";

TimeOfDay timeAt(std::uint64_t elapsedNs) {
  return TimeOfDay::fromHundredths(static_cast<std::int64_t>(((kStartNs + elapsedNs) % kNsPerDay) / kNsPerHundredth));
}

// A backend for a copy of the game run forward: the same virtual clock, no keys.
class ForwardBackend : public Backend {
 public:
  explicit ForwardBackend(std::uint64_t elapsedNs) : elapsed_(elapsedNs) {}
  void present(const Screen&) override {}
  void beginFrame(std::uint64_t) override { elapsed_ += HeadlessBackend::kTickNs; }
  void busyWait(std::uint64_t) override {}
  void deliverKeys(KeySink&) override {}
  TimeOfDay timeOfDay() override { return timeAt(elapsed_); }
  bool waitTicks(std::int64_t, WaitKind, KeySink&) override { return false; }
  void playTone(int, double) override {}
  void bell() override {}

 private:
  std::uint64_t elapsed_;
};

struct Wind {
  float dir, strength;
};

// The wind of each of the next `frames` frames, as the sailing step of that
// frame sees it, from a copy of the game run forward.
std::vector<Wind> windAhead(Game& real, std::uint64_t elapsedNs, int frames) {
  ForwardBackend backend(elapsedNs);
  Service svc(backend, "");
  Game copy(svc);
  copy.st = real.st;
  svc.screen() = real.svc.screen();
  svc.random() = real.svc.random();
  std::vector<Wind> out;
  out.reserve(static_cast<std::size_t>(frames));
  for (int n = 0; n < frames; ++n) {
    svc.beginFrame();
    (void)runFrame(copy);  // crashes and finishes of the copy do not matter
    out.push_back(Wind{copy.st.windDir, copy.st.windStrength});
  }
  return out;
}

// Probe offsets from the anchor, per heading, placed by the game.
std::array<std::array<std::pair<int, int>, 6>, 8> probeOffsets() {
  HeadlessOptions o;
  o.echo = false;
  HeadlessBackend backend(Script{}, o);
  Service svc(backend, "");
  Game game(svc);
  game.st.boatX = 300;
  game.st.boatY = 130;
  std::array<std::array<std::pair<int, int>, 6>, 8> out{};
  for (int h = 0; h < 8; ++h) {
    game.st.heading = static_cast<float>(h);
    placeProbes(game);
    for (std::size_t n = 1; n <= 6; ++n)
      out[static_cast<std::size_t>(h)][n - 1] = {static_cast<int>(game.st.probeX[n]) - 300,
                                                   static_cast<int>(game.st.probeY[n]) - 130};
  }
  return out;
}

// ---------------------------------------------------------------------------
// The model of a course: its solid pixels in course coordinates and the
// distance to the finish through open water.

struct CourseModel {
  int width = 0;
  float length = 0;
  std::vector<std::uint8_t> solid;  // width x 200
  std::array<std::array<std::pair<int, int>, 6>, 8> probes{};
  // Distance to the finish in pixels, on cells of kCell x kCell pixels.
  static constexpr int kCell = 2;
  int cellsX = 0, cellsY = 0;
  std::vector<float> distance;

  bool solidAt(long cx, long y) const {
    if (y < 0 || y >= kScreenHeight) return true;
    if (cx < 0 || cx >= width) return false;
    return solid[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(cx)] != 0;
  }
  // The probes of `heading` around the boat whose course x is cx (anchor y).
  bool probesHit(int heading, long cx, long y) const {
    for (const auto& [ox, oy] : probes[static_cast<std::size_t>(heading)])
      if (solidAt(cx + ox, y + oy)) return true;
    return false;
  }
  float distanceAt(long cx, long y) const {
    const long i = std::clamp<long>(cx / kCell, 0, cellsX - 1);
    const long j = std::clamp<long>(y / kCell, 0, cellsY - 1);
    if (cx < 0) return distance[static_cast<std::size_t>(j * cellsX)] - static_cast<float>(cx);
    return distance[static_cast<std::size_t>(j * cellsX + i)];
  }
};

CourseModel buildModel(const RaceState& st) {
  CourseModel m;
  m.probes = probeOffsets();
  m.length = st.courseLength;
  long right = static_cast<long>(std::ceil(st.courseLength));
  for (int k = 1; k <= static_cast<int>(st.obstacleCount); ++k) {
    const auto n = static_cast<std::size_t>(k);
    right = std::max({right, static_cast<long>(std::ceil(st.obstX1[n])), static_cast<long>(std::ceil(st.obstX2[n]))});
  }
  m.width = static_cast<int>(std::clamp<long>(right + 400, 640, 40000));
  m.solid.assign(static_cast<std::size_t>(m.width) * kScreenHeight, 0);
  Screen race;
  race.setColours(4, 11);
  for (int k = 1; k <= static_cast<int>(st.obstacleCount); ++k) {
    const auto n = static_cast<std::size_t>(k);
    if (passable(race.colourArgument(roundHalfEven(st.obstColor[n])))) continue;
    const long x1 = static_cast<long>(roundHalfEven(std::min(st.obstX1[n], st.obstX2[n])));
    const long x2 = static_cast<long>(roundHalfEven(std::max(st.obstX1[n], st.obstX2[n])));
    const long y1 = static_cast<long>(roundHalfEven(std::min(st.obstY1[n], st.obstY2[n])));
    const long y2 = static_cast<long>(roundHalfEven(std::max(st.obstY1[n], st.obstY2[n])));
    for (long y = std::max(0L, y1); y <= std::min(199L, y2); ++y)
      for (long x = std::max(0L, x1); x <= std::min<long>(m.width - 1, x2); ++x)
        m.solid[static_cast<std::size_t>(y) * static_cast<std::size_t>(m.width) + static_cast<std::size_t>(x)] = 1;
  }

  // Open water for the boat: some heading whose six probes are all free.
  m.cellsX = (m.width + CourseModel::kCell - 1) / CourseModel::kCell;
  m.cellsY = kScreenHeight / CourseModel::kCell;
  std::vector<std::uint8_t> open(static_cast<std::size_t>(m.cellsX * m.cellsY), 0);
  for (int j = 0; j < m.cellsY; ++j)
    for (int i = 0; i < m.cellsX; ++i)
      for (int h = 0; h < 8; ++h)
        if (!m.probesHit(h, i * CourseModel::kCell, j * CourseModel::kCell)) {
          open[static_cast<std::size_t>(j * m.cellsX + i)] = 1;
          break;
        }
  const float inf = 1e9f;
  m.distance.assign(open.size(), inf);
  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  const long goal = static_cast<long>(std::ceil(st.courseLength)) - 55;  // scroll + 355 >= length
  for (int j = 0; j < m.cellsY; ++j)
    for (int i = 0; i < m.cellsX; ++i) {
      const int c = j * m.cellsX + i;
      if (open[static_cast<std::size_t>(c)] && i * CourseModel::kCell >= goal) {
        m.distance[static_cast<std::size_t>(c)] = 0;
        queue.push({0.0f, c});
      }
    }
  while (!queue.empty()) {
    const auto [d, c] = queue.top();
    queue.pop();
    if (d > m.distance[static_cast<std::size_t>(c)]) continue;
    const int i = c % m.cellsX, j = c / m.cellsX;
    for (int dj = -1; dj <= 1; ++dj)
      for (int di = -1; di <= 1; ++di) {
        if (di == 0 && dj == 0) continue;
        const int ni = i + di, nj = j + dj;
        if (ni < 0 || nj < 0 || ni >= m.cellsX || nj >= m.cellsY) continue;
        const int nc = nj * m.cellsX + ni;
        if (!open[static_cast<std::size_t>(nc)]) continue;
        const float nd = d + CourseModel::kCell * ((di != 0 && dj != 0) ? 1.41421356f : 1.0f);
        if (nd < m.distance[static_cast<std::size_t>(nc)]) {
          m.distance[static_cast<std::size_t>(nc)] = nd;
          queue.push({nd, nc});
        }
      }
  }
  return m;
}

// ---------------------------------------------------------------------------
// The plan: a beam search over frames.

enum Action : std::uint8_t { kNone, kRight, kLeft, kUp, kDown, kSpace, kActions };
const char* const kActionKey[kActions] = {nullptr, "Right", "Left", "Up", "Down", "Space"};

struct Boat {
  float scroll, boatY, speed, heading, sail, motorOn, fuel;
};

bool sameBoat(const Boat& a, const Boat& b) {
  return a.scroll == b.scroll && a.boatY == b.boatY && a.speed == b.speed && a.heading == b.heading &&
         a.sail == b.sail && a.motorOn == b.motorOn && a.fuel == b.fuel;
}

Boat boatOf(const RaceState& st) {
  return Boat{st.scroll, st.boatY, st.speed, st.heading, st.sail, st.motorOn, st.fuel};
}

struct Node {
  Boat boat;
  float score;
  int parent;
  Action action;
  std::uint16_t presses;  // keys pressed so far: fewer presses win a tie
};

struct PlanResult {
  std::vector<Action> actions;
  std::vector<Boat> after;  // the boat after each planned frame
  bool finishes = false;
};

enum class StepEnd { Alive, Dead, Finished };

// One frame of the model, in the order of the game's frame: fuel check, fuel
// burn, the key, the sailing step (the game's own), the probes against the
// course as drawn for the previous scroll.
StepEnd modelStep(const CourseModel& m, RaceState& scratch, const Boat& from, Action a, const Wind& w, Boat& to) {
  to = from;
  if (to.fuel <= 0) {
    to.motorOn = 0;
    to.fuel = 0;
  }
  if (to.motorOn == 1) to.fuel = store(static_cast<long double>(to.fuel) - 1);
  switch (a) {
    case kRight: to.heading = to.heading + 1 > 7 ? 0 : to.heading + 1; break;
    case kLeft: to.heading = to.heading - 1 < 0 ? 7 : to.heading - 1; break;
    case kUp: to.sail = std::min(3.0f, to.sail + 1); break;
    case kDown: to.sail = std::max(0.0f, to.sail - 1); break;
    case kSpace: to.motorOn = to.motorOn == 0 ? 1.0f : 0.0f; break;
    default: break;
  }
  scratch.heading = to.heading;
  scratch.sail = to.sail;
  scratch.motorOn = to.motorOn;
  scratch.windDir = w.dir;
  scratch.windStrength = w.strength;
  scratch.speed = to.speed;
  scratch.scroll = to.scroll;
  scratch.boatY = to.boatY;
  scratch.courseLength = m.length;
  const bool finished = sailingStep(scratch);
  to.speed = scratch.speed;
  to.scroll = scratch.scroll;
  to.boatY = scratch.boatY;
  if (finished) return StepEnd::Finished;
  const long y = static_cast<long>(std::floor(to.boatY));
  const int h = static_cast<int>(to.heading);
  if (m.probesHit(h, static_cast<long>(from.scroll) + 300, y)) return StepEnd::Dead;
  // A fast boat on a diagonal can meet its own hull, drawn before the move.
  if ((h & 1) && std::abs(y - static_cast<long>(std::floor(from.boatY))) >= 4) return StepEnd::Dead;
  return StepEnd::Alive;
}

float scoreOf(const CourseModel& m, const Boat& b) {
  const float d = m.distanceAt(static_cast<long>(b.scroll) + 300, static_cast<long>(std::floor(b.boatY)));
  return -d + 4.0f * b.speed + 0.4f * b.fuel;
}

struct KeyHash {
  std::size_t operator()(const std::array<std::int32_t, 6>& k) const {
    std::size_t h = 1469598103934665603ull;
    for (std::int32_t v : k) h = (h ^ static_cast<std::uint32_t>(v)) * 1099511628211ull;
    return h;
  }
};

PlanResult plan(const CourseModel& m, const Boat& start, const std::vector<Wind>& wind, std::size_t beam) {
  RaceState scratch;
  std::vector<std::vector<Node>> layers;
  layers.push_back({Node{start, scoreOf(m, start), -1, kNone, 0}});
  auto reconstruct = [&](std::size_t layer, int parent, Action last, const Boat& lastBoat) {
    PlanResult r;
    r.finishes = true;
    r.actions.push_back(last);
    r.after.push_back(lastBoat);
    int idx = parent;
    for (std::size_t l = layer; l > 0; --l) {
      const Node& n = layers[l][static_cast<std::size_t>(idx)];
      r.actions.push_back(n.action);
      r.after.push_back(n.boat);
      idx = n.parent;
    }
    std::reverse(r.actions.begin(), r.actions.end());
    std::reverse(r.after.begin(), r.after.end());
    return r;
  };
  for (std::size_t f = 0; f < wind.size(); ++f) {
    std::unordered_map<std::array<std::int32_t, 6>, std::size_t, KeyHash> seen;
    std::vector<Node> next;
    const std::vector<Node>& layer = layers.back();
    for (std::size_t p = 0; p < layer.size(); ++p) {
      for (int a = 0; a < kActions; ++a) {
        Boat b;
        const StepEnd end = modelStep(m, scratch, layer[p].boat, static_cast<Action>(a), wind[f], b);
        if (end == StepEnd::Dead) continue;
        if (end == StepEnd::Finished) return reconstruct(layers.size() - 1, static_cast<int>(p), static_cast<Action>(a), b);
        const auto presses = static_cast<std::uint16_t>(layer[p].presses + (a != kNone ? 1 : 0));
        const float score = scoreOf(m, b) - 0.05f * presses;
        const std::array<std::int32_t, 6> key = {
            static_cast<std::int32_t>(b.scroll), static_cast<std::int32_t>(std::floor(b.boatY)),
            static_cast<std::int32_t>(b.heading * 4 + b.sail), static_cast<std::int32_t>(b.motorOn),
            static_cast<std::int32_t>(std::lround(b.speed * 5)), static_cast<std::int32_t>(b.fuel / 50)};
        auto it = seen.find(key);
        if (it != seen.end()) {
          if (next[it->second].score >= score) continue;
          next[it->second] = Node{b, score, static_cast<int>(p), static_cast<Action>(a), presses};
          continue;
        }
        seen.emplace(key, next.size());
        next.push_back(Node{b, score, static_cast<int>(p), static_cast<Action>(a), presses});
      }
    }
    if (next.empty()) break;
    if (next.size() > beam) {
      std::nth_element(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(beam), next.end(),
                       [](const Node& x, const Node& y) { return x.score > y.score; });
      next.resize(beam);
    }
    layers.push_back(std::move(next));
  }
  return PlanResult{};
}

// ---------------------------------------------------------------------------
// The backend that plays.

class PilotBackend : public HeadlessBackend {
 public:
  PilotBackend(Script script, HeadlessOptions options) : HeadlessBackend(std::move(script), options) {}

  Game* game = nullptr;
  std::map<std::uint64_t, std::vector<TimeOfDay>> clocks;
  std::map<std::uint64_t, Action> keys;
  int plans = 0;
  bool failed = false;

  void beginFrame(std::uint64_t frame) override {
    frame_ = frame;
    delivered_ = false;
    decide(frame);
    HeadlessBackend::beginFrame(frame);
  }

  void deliverKeys(KeySink& sink) override {
    if (frame_ == 0 || delivered_) return;
    delivered_ = true;
    auto it = keys.find(frame_);
    if (it == keys.end()) return;
    static const std::array<KeyDown, kActions> kKeys = {
        KeyDown{}, KeyDown::extended(KeyDown::kScanRight), KeyDown::extended(KeyDown::kScanLeft),
        KeyDown::extended(KeyDown::kScanUp), KeyDown::extended(KeyDown::kScanDown), KeyDown::character(' ')};
    sink.keyDown(kKeys[it->second]);
  }

  TimeOfDay timeOfDay() override {
    const TimeOfDay t = HeadlessBackend::timeOfDay();
    clocks[frame_].push_back(t);
    return t;
  }

 private:
  void decide(std::uint64_t frame) {
    if (!game) return;
    const Boat now = boatOf(game->st);
    bool onPlan = false;
    if (planStart_ > 0 && frame > planStart_ && course_ == game->coursesLoaded) {
      const std::uint64_t idx = frame - planStart_;
      onPlan = idx < plan_.actions.size() && sameBoat(plan_.after[idx - 1], now);
      if (!onPlan) std::cerr << "pilot: frame " << frame << ": off the plan made at frame " << planStart_ << "\n";
    }
    if (!onPlan) makePlan(frame);
    if (failed) return;
    const Action a = plan_.actions[frame - planStart_];
    if (a != kNone) keys[frame] = a;
  }

  void makePlan(std::uint64_t frame) {
    course_ = game->coursesLoaded;
    if (course_ != modelCourse_) {
      model_ = buildModel(game->st);
      modelCourse_ = course_;
    }
    const std::vector<Wind> wind = windAhead(*game, elapsedNanoseconds(), 6000);
    for (std::size_t beam : {3000u, 8000u, 20000u}) {
      plan_ = plan(model_, boatOf(game->st), wind, beam);
      if (plan_.finishes) break;
      std::cerr << "pilot: course " << course_ << ": no way found with a beam of " << beam << "\n";
    }
    ++plans;
    planStart_ = frame;
    if (!plan_.finishes) {
      std::cerr << "pilot: course " << course_ << " (frame " << frame << "): no plan reaches the finish\n";
      failed = true;
      throw ProgramEnd{3};
    }
    std::cerr << "pilot: course " << course_ << " from frame " << frame << ": plan of " << plan_.actions.size()
              << " frames\n";
  }

  std::uint64_t frame_ = 0;
  bool delivered_ = false;
  CourseModel model_;
  int modelCourse_ = -1;
  int course_ = -1;
  PlanResult plan_;
  std::uint64_t planStart_ = 0;
};

// ---------------------------------------------------------------------------
// Running, writing and verifying the replays.

struct RunSummary {
  int status = 0;
  std::vector<std::uint64_t> completeFrames;
  int crashes = 0;
  bool victory = false;
  std::vector<std::string> loads;
};

RunSummary summarise(const std::string& trace, int status) {
  RunSummary s;
  s.status = status;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("{\"frame\":", 0) == 0) {
      const std::uint64_t frame = std::stoull(line.substr(9));
      if (line.find("\"end\":\"complete\"") != std::string::npos) s.completeFrames.push_back(frame);
      if (line.find("\"end\":\"crash\"") != std::string::npos) ++s.crashes;
    } else if (line.find("\"event\":\"victory\"") != std::string::npos) {
      s.victory = true;
    } else if (line.find("\"event\":\"load\"") != std::string::npos) {
      s.loads.push_back(line);
    }
  }
  return s;
}

std::string scriptText(const std::string& courseFile, const std::string& title,
                       const std::map<std::uint64_t, std::vector<TimeOfDay>>& clocks,
                       const std::map<std::uint64_t, Action>& keys, std::uint64_t lastFrame, bool escAfter) {
  std::ostringstream out;
  out << "# Replay of the courses of " << courseFile << ", written by tools/pilot/pilot.cpp.\n" << kScriptHeader << "#\n# " << title << "\nwait Shift\n";
  const std::uint64_t end = escAfter ? lastFrame + 1 : lastFrame;
  for (std::uint64_t f = 1; f <= end; ++f) {
    auto c = clocks.find(f);
    if (c != clocks.end() && !c->second.empty()) {
      out << "clock " << f;
      for (const TimeOfDay& t : c->second) out << ' ' << clockText(t);
      out << '\n';
    }
    if (escAfter && f == end) {
      out << "frame " << f << " Esc\n";
      break;
    }
    auto k = keys.find(f);
    if (k != keys.end()) out << "frame " << f << ' ' << kActionKey[k->second] << '\n';
  }
  return out.str();
}

RunSummary replay(const std::string& courseDir, const std::string& scriptBytes) {
  HeadlessOptions o;
  o.echo = false;
  HeadlessBackend backend(parseScript(scriptBytes), o);
  std::ostringstream trace;
  Trace t(trace);
  Service svc(backend, "");
  svc.setTrace(&t);
  Game game(svc);
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(courseDir);
  int status = runToEnd(game);
  std::filesystem::current_path(old);
  t.flush();
  return summarise(trace.str(), status);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: marevol-pilot COURSEFILE OUTDIR\n";
    return 3;
  }
  const std::filesystem::path courseFile = std::filesystem::absolute(argv[1]);
  const std::filesystem::path outDir = std::filesystem::absolute(argv[2]);
  // The game reads marevol.dat in the current directory: play in a private
  // directory holding a copy.
  const std::filesystem::path work = std::filesystem::temp_directory_path() / ("marevol-pilot-" + std::to_string(::getpid()));
  std::filesystem::create_directories(work);
  std::filesystem::copy_file(courseFile, work / "marevol.dat", std::filesystem::copy_options::overwrite_existing);
  std::filesystem::create_directories(outDir);

  HeadlessOptions options;
  options.echo = false;
  PilotBackend backend(parseScript("wait Shift\n"), options);
  std::ostringstream traceText;
  Trace trace(traceText);
  Service svc(backend, "");
  svc.setTrace(&trace);
  Game game(svc);
  backend.game = &game;
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(work);
  int status = runToEnd(game);
  std::filesystem::current_path(old);
  trace.flush();
  const RunSummary run = summarise(traceText.str(), status);
  std::cerr << "pilot: " << run.completeFrames.size() << " courses completed, " << run.crashes << " crashes, "
            << (run.victory ? "victory" : "no victory") << ", " << backend.plans << " plans\n";
  if (!run.victory || backend.failed) {
    std::filesystem::remove_all(work);
    return 1;
  }

  int bad = 0;
  const std::size_t courses = run.completeFrames.size();
  std::uint64_t previous = 0;
  for (std::size_t k = 1; k <= courses + 1; ++k) {
    const bool all = k > courses;
    const std::uint64_t last = all ? run.completeFrames.back() : run.completeFrames[k - 1];
    const std::string title =
        all ? "The whole file: every course completed, ending in victory (\"SIEG\"); " +
                  std::to_string(last) + " race frames."
            : "Courses 1 to " + std::to_string(k) +
                  (k == courses ? std::string(", the last one, ending in victory (\"SIEG\")")
                                : ", then Esc in the first frame of course " + std::to_string(k + 1)) +
                  "; course " + std::to_string(k) + " is frames " +
                  std::to_string(previous + 1) + ".." + std::to_string(last) + " (" +
                  std::to_string(last - previous) + " frames).";
    const bool lastCourse = !all && k == courses;
    // The last course ends the file: its replay ends in victory like all.script.
    const std::string text = scriptText(courseFile.filename().string(), title, backend.clocks, backend.keys, last, !all && !lastCourse);
    const std::string name = all ? "all.script" : "course-" + std::to_string(k) + ".script";
    std::ofstream(outDir / name, std::ios::binary) << text;
    const RunSummary check = replay(work.string(), text);
    const bool ok = check.crashes == 0 && check.completeFrames.size() == (all ? courses : k) &&
                    check.victory == (all || lastCourse) &&
                    std::equal(check.completeFrames.begin(), check.completeFrames.end(), run.completeFrames.begin());
    std::cout << name << ": " << (all ? last : last - previous) << " frames"
              << (all ? "" : " (course " + std::to_string(k) + ")") << ", replay " << (ok ? "completes" : "FAILS")
              << "\n";
    if (!ok) ++bad;
    if (!all) previous = last;
  }
  for (const std::string& l : run.loads) std::cout << l << "\n";
  std::filesystem::remove_all(work);
  return bad == 0 ? 0 : 1;
}
