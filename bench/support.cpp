#include "bench/support.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include <benchmark/benchmark.h>

#include "display/course_view.hpp"
#include "display/wind_arrow.hpp"
#include "flow/race_end.hpp"
#include "flow/startup.hpp"
#include "platform/fatal.hpp"
#include "platform/numbers.hpp"
#include "platform/script.hpp"
#include "platform/turtle.hpp"
#include "sim/frame_loop.hpp"
#include "sim/frame_trace.hpp"

namespace marevol::bench {

// ---------------------------------------------------------------------------
// Courses.

std::string defaultCourseFilePath() {
  if (const char* env = std::getenv("MAREVOL_BENCH_COURSES"); env != nullptr && *env != '\0') return env;
  return std::string(MAREVOL_SOURCE_DIR) + "/data/marevol.dat";
}

std::vector<Course> readCourses(const std::string& path) {
  std::vector<Course> courses;
  CourseFile file;
  try {
    file.open(path);
    // The record rules of the course loader: a record whose first number is
    // -1 ends the course; the end of the file after a whole record ends the
    // last course; a course has at most kArraySize slots, its terminator included.
    while (!file.atEndOfFile()) {
      Course course;
      for (int slot = 1;; ++slot) {
        if (file.atEndOfFile()) break;
        if (slot > kArraySize) throw FatalError("course too long");
        Obstacle o{};
        o.x1 = file.readCourseNumber();
        if (o.x1 == -1) break;
        o.y1 = file.readCourseNumber();
        o.x2 = file.readCourseNumber();
        o.y2 = file.readCourseNumber();
        o.colour = file.readCourseNumber();
        course.push_back(o);
        if (file.atEndOfFile()) break;
      }
      courses.push_back(std::move(course));
    }
  } catch (const FatalError& e) {
    std::fprintf(stderr, "bench: %s: %s (after %zu courses)\n", path.c_str(), e.what(), courses.size());
  }
  return courses;
}

std::int64_t courseArea(const Course& course) {
  std::int64_t area = 0;
  for (const Obstacle& o : course) {
    const long double x0 = std::max<long double>(std::min(o.x1, o.x2), 110);
    const long double x1 = std::max<long double>(std::max(o.x1, o.x2), 110);
    const long double y0 = std::max<long double>(std::min(o.y1, o.y2), 0);
    const long double y1 = std::min<long double>(std::max(o.y1, o.y2), 199);
    if (y1 < y0) continue;
    area += static_cast<std::int64_t>((x1 - x0 + 1) * (y1 - y0 + 1));
  }
  return area;
}

std::optional<std::size_t> heaviestCourse(const std::vector<Course>& courses) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < courses.size(); ++i) {
    if (courses[i].empty()) continue;
    if (!best || courses[i].size() > courses[*best].size() ||
        (courses[i].size() == courses[*best].size() && courseArea(courses[i]) > courseArea(courses[*best])))
      best = i;
  }
  return best;
}

Course syntheticCourse30() {
  Course c;
  for (int k = 0; k < 15; ++k) {
    const float x = 200.0f + 160.0f * static_cast<float>(k);
    c.push_back(Obstacle{x, 0, x + 520, static_cast<float>(60 + 5 * (k % 5)), static_cast<float>(1 + k % 8)});
    c.push_back(Obstacle{x + 80, static_cast<float>(185 - 3 * (k % 4)), x + 600, 199, static_cast<float>(2 + k % 6)});
  }
  return c;
}

Course standInCourse() {
  Course c;
  for (int k = 0; k < 29; ++k) {
    const float x = 420.0f + 110.0f * static_cast<float>(k);
    const float w = static_cast<float>(30 + (k * 17) % 50);
    const float h = static_cast<float>(30 + (k * 23) % 45);
    const bool upper = k % 2 == 0;
    const float y = upper ? static_cast<float>((k * 7) % 20) : 199 - h - static_cast<float>((k * 11) % 20);
    c.push_back(Obstacle{x, y, x + w, y + h, static_cast<float>(1 + k % 7)});
  }
  return c;
}

std::string courseText(const Course& course, bool terminator) {
  std::string out;
  char buf[160];
  for (const Obstacle& o : course) {
    std::snprintf(buf, sizeof buf, "%.9g,%.9g,%.9g,%.9g,%.9g\r\n", static_cast<double>(o.x1),
                  static_cast<double>(o.y1), static_cast<double>(o.x2), static_cast<double>(o.y2),
                  static_cast<double>(o.colour));
    out += buf;
  }
  if (terminator) out += "-1\r\n";
  return out;
}

const CourseCase& courseCase(const std::string& name) {
  static std::unordered_map<std::string, CourseCase> cases;
  if (auto it = cases.find(name); it != cases.end()) return it->second;
  CourseCase c;
  c.name = name;
  if (name == "heaviest") {
    const std::string path = defaultCourseFilePath();
    const std::vector<Course> courses = readCourses(path);
    const std::optional<std::size_t> best = heaviestCourse(courses);
    float right = 0;
    if (best)
      for (const Obstacle& o : courses[*best]) right = std::max(right, o.x2);
    if (best && right >= 600) {
      c.course = courses[*best];
      c.label = "course " + std::to_string(*best + 1) + " of " + std::to_string(courses.size()) + " in " + path;
    } else {
      c.course = standInCourse();
      c.label = "stand-in: " + path + " has no course that can be raced";
    }
  } else if (name == "synthetic30") {
    c.course = syntheticCourse30();
    c.label = "30 large obstacles";
  } else if (name == "sparse") {
    c.course = Course{Obstacle{2000, 40, 2010, 50, 4}};
    c.label = "one 10 x 10 obstacle";
  } else {
    throw std::invalid_argument("no course case " + name);
  }
  c.label += " (" + std::to_string(c.course.size()) + " obstacles, area " + std::to_string(courseArea(c.course)) + ")";
  c.fileText = courseText(c.course, false);
  return cases.emplace(name, std::move(c)).first->second;
}

// ---------------------------------------------------------------------------
// Scratch directory.

ScratchDir::ScratchDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "marevol-bench-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path ScratchDir::write(const std::string& name, const std::string& bytes) const {
  const std::filesystem::path p = path_ / name;
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + p.string());
  return p;
}

// ---------------------------------------------------------------------------
// Backend and session.

namespace {

HeadlessOptions quietOptions() {
  HeadlessOptions o;
  o.echo = false;
  return o;
}

// The changes of directory stay inside one call.
class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path& p) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(p);
  }
  ~InDirectory() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path old_;
};

}  // namespace

// The title wait takes the one "wait" line and ends at once, as with the
// scripts that the game binary runs in scripts/bench.sh.
BenchBackend::BenchBackend() : HeadlessBackend(parseScript("wait Shift\n"), quietOptions()) {}

void BenchBackend::beginFrame(std::uint64_t frame) {
  HeadlessBackend::beginFrame(frame);
  delivered_ = false;
}

void BenchBackend::deliverKeys(KeySink& sink) {
  // Keys go down once per race frame, at its key poll, like a script's frame lines.
  if (delivered_) return;
  delivered_ = true;
  keys_.clear();
  if (source_) source_(keys_);
  for (const KeyDown& k : keys_) sink.keyDown(k);
}

Session::Session(const std::string& courseFileText) {
  dir_.write(kDefaultCourseFile, courseFileText);
  backend_ = std::make_unique<BenchBackend>();
  svc_ = std::make_unique<Service>(*backend_, "");
  game_ = std::make_unique<Game>(*svc_);
  InDirectory in(dir_.path());
  racing_ = startGame(*game_) == Transfer::Run;
}

Snapshot Session::snapshot() const {
  return Snapshot{game_->st, svc_->screen(), svc_->keyboard(), svc_->random(),
                  static_cast<const HeadlessBackend&>(*backend_), game_->frame};
}

void Session::restore(const Snapshot& s) {
  game_->st = s.st;
  svc_->screen() = s.screen;
  svc_->keyboard() = s.keyboard;
  svc_->random() = s.random;
  static_cast<HeadlessBackend&>(*backend_) = s.backend;
  game_->frame = s.frame;
}

FrameEnd Session::frame() {
  Game& g = *game_;
  g.svc.beginFrame();
  const FrameEnd end = runFrame(g);
  g.svc.present();
  traceFrame(g, end);
  return end;
}

// ---------------------------------------------------------------------------
// Autopilot.

namespace {

enum class Move { Right, Left, Up, Down, Hold };

constexpr int kSegmentFrames = 8;
constexpr std::size_t kHorizon = 40;            // segments that may still be taken back
constexpr std::uint64_t kSearchBudget = 400000;  // simulated frames per committed segment
// The patrol turns back this far before the finish.
constexpr float kTurnBackMargin = 60;

const KeyDown kRightKey = KeyDown::extended(KeyDown::kScanRight);
const KeyDown kLeftKey = KeyDown::extended(KeyDown::kScanLeft);
const KeyDown kUpKey = KeyDown::extended(KeyDown::kScanUp);
const KeyDown kSpaceKey = KeyDown::character(' ');

int wholeOf(float v) { return static_cast<int>(clampWhole(roundHalfEven(v), -1000, 1000)); }

// The keys that carry out a move from the state at the key poll: the heading
// for the move (no wrap: right presses upwards, left presses downwards), the
// sail fully set and the motor on while there is fuel (off to stand still).
void movementKeys(const RaceState& st, Move move, std::vector<KeyDown>& keys) {
  int target = 0;
  // The motor's fuel is kept for moving up and down: along the course the
  // boat sails with the wind alone.
  bool motor = false;
  switch (move) {
    case Move::Right: target = 2; break;
    case Move::Left: target = 6; break;
    case Move::Up: target = 0, motor = st.fuel > 1; break;
    case Move::Down: target = 4, motor = st.fuel > 1; break;
    case Move::Hold: {
      // Bow up or down, whichever has the wind from ahead or abeam: with the
      // sail fully set that gives neither thrust nor drift, and no sideways
      // move (at rest the speed may keep a tiny negative remainder, which
      // would move a boat pointing across the course a pixel a frame).
      const int w = wholeOf(st.windDir);
      target = (w == 7 || w == 0 || w == 1) ? 4 : 0;
      break;
    }
  }
  const int heading = wholeOf(st.heading);
  for (int h = heading; h < target; ++h) keys.push_back(kRightKey);
  for (int h = heading; h > target; --h) keys.push_back(kLeftKey);
  for (int s = wholeOf(st.sail); s < 3; ++s) keys.push_back(kUpKey);
  if (motor != (st.motorOn == 1)) keys.push_back(kSpaceKey);
}

// After a crash or a finished course: the game's own sequence until frames run again.
Transfer settle(Game& game, FrameEnd end) {
  Transfer t = end == FrameEnd::Crash ? Transfer::Crash : end == FrameEnd::Complete ? Transfer::Complete : Transfer::Quit;
  for (;;) {
    switch (t) {
      case Transfer::Crash: t = crashReset(game); break;
      case Transfer::Complete: t = completeCourse(game); break;
      case Transfer::NextCourse: t = nextCourse(game); break;
      default: return t;
    }
  }
}

struct Node {
  Snapshot snap;
  Move forward;                // the way along the course at this point
  std::array<Move, 5> order;   // the moves to try, best first
  int tried = 0;               // index of the move being tried
  std::vector<std::vector<KeyDown>> keys;
};

Move forwardAt(const RaceState& st, Move previous) {
  if (previous == Move::Right && st.scroll + 355 >= st.courseLength - kTurnBackMargin) return Move::Left;
  if (previous == Move::Left && st.scroll <= 0) return Move::Right;
  return previous;
}

// True when a colour number stops the boat (the colour rule of the screen:
// low eight bits, above 15 drawing as 15, -1 the race's text colour 4).
bool solidColour(float colour) {
  const long double r = roundHalfEven(colour);
  if (r == -1) return true;
  const int low = static_cast<int>(static_cast<std::uint16_t>(wrap16(r)) & 0xFF);
  const int c = low > 15 ? 15 : low;
  return c != 9 && c != 15;
}

// The boat's band: the rows its probes may reach around boatY.
constexpr float kBandAbove = 24, kBandBelow = 26;

bool bandBlocked(const RaceState& st, float y, float xa, float xb) {
  if (y - kBandAbove < 0 || y + kBandBelow > 199) return true;
  for (int i = 1; i <= st.obstacleCount && i <= kArraySize; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (!solidColour(st.obstColor[k])) continue;
    const float x1 = std::min(st.obstX1[k], st.obstX2[k]), x2 = std::max(st.obstX1[k], st.obstX2[k]);
    const float y1 = std::min(st.obstY1[k], st.obstY2[k]), y2 = std::max(st.obstY1[k], st.obstY2[k]);
    if (x2 < xa || x1 > xb) continue;
    if (y2 < y - kBandAbove || y1 > y + kBandBelow) continue;
    return true;
  }
  return false;
}

// The order of moves: when the band ahead is blocked, the vertical move towards
// the nearest row whose band is clear past the obstacle comes first.
std::array<Move, 5> moveOrder(const RaceState& st, Move forward) {
  const Move back = forward == Move::Right ? Move::Left : Move::Right;
  const float boatX = st.scroll + 300;
  const float xa = forward == Move::Right ? boatX - 50 : boatX - 90;
  const float xb = forward == Move::Right ? boatX + 90 : boatX + 50;
  Move vertical = st.boatY > 100 ? Move::Up : Move::Down;
  const bool blocked = bandBlocked(st, st.boatY, xa, xb);
  bool way = false;  // a clear row above or below
  if (blocked) {
    for (float d = 2; d < 200 && !way; d += 2) {
      if (!bandBlocked(st, st.boatY - d, xa, xb)) vertical = Move::Up, way = true;
      else if (!bandBlocked(st, st.boatY + d, xa, xb)) vertical = Move::Down, way = true;
    }
  }
  const Move other = vertical == Move::Up ? Move::Down : Move::Up;
  if (way) return {vertical, Move::Hold, forward, other, back};
  return {forward, Move::Hold, vertical, other, back};
}

// What makes two search points the same for the search (the wind's future is left out).
std::uint64_t stateKey(const RaceState& st) {
  auto part = [](float v, long double scale, int bits) {
    return static_cast<std::uint64_t>(clampWhole(roundHalfEven(v * scale), 0, (1 << bits) - 1));
  };
  return part(st.scroll + 20000, 1, 17) | part(st.boatY + 1000, 1, 12) << 17 | part(st.speed + 20, 5, 8) << 29 |
         part(st.heading, 1, 3) << 37 | part(st.windDir, 1, 3) << 40 | part(st.motorOn, 1, 1) << 43 |
         part(st.fuel > 0 ? 1.0f : 0.0f, 1, 1) << 44 | part(st.windStrength, 1, 4) << 45 | part(st.sail, 1, 2) << 49;
}

}  // namespace

PilotPlan pilot(const std::string& courseFileText, std::uint64_t frames) {
  PilotPlan plan;
  Session session(courseFileText);
  if (!session.racing()) {
    plan.gameEnded = true;
    return plan;
  }
  Game& game = session.game();
  Move current = Move::Right;
  std::vector<KeyDown>* recording = nullptr;
  session.backend().setKeySource([&](std::vector<KeyDown>& keys) {
    movementKeys(game.st, current, keys);
    if (recording != nullptr) *recording = keys;
  });

  // Runs one segment of the node's current move from its snapshot; false when
  // it crashes or finishes the course.
  auto trySegment = [&](Node& n, std::uint64_t limit) {
    session.restore(n.snap);
    current = n.order[static_cast<std::size_t>(n.tried)];
    const float scroll0 = game.st.scroll, boatY0 = game.st.boatY;
    n.keys.clear();
    for (std::uint64_t f = 0; f < limit; ++f) {
      n.keys.emplace_back();
      recording = &n.keys.back();
      const FrameEnd end = session.frame();
      recording = nullptr;
      ++plan.simulated;
      if (end != FrameEnd::Next) return false;
    }
    // A move that gets nowhere is left for waiting with the bow to the wind.
    const bool progress = current == Move::Right  ? game.st.scroll > scroll0
                          : current == Move::Left ? game.st.scroll < scroll0
                          : current == Move::Up   ? game.st.boatY < boatY0 - 1
                          : current == Move::Down ? game.st.boatY > boatY0 + 1
                                                  : game.st.scroll == scroll0;
    if (!progress) return false;
    // Near the top or bottom edge the probes leave the screen at the first turn.
    return game.st.boatY >= kBandAbove && game.st.boatY + kBandBelow <= 199;
  };

  std::deque<Node> path;
  std::uint64_t pending = 0;  // frames in the path
  Move forward = Move::Right;
  auto commitFront = [&] {
    Node& n = path.front();
    pending -= n.keys.size();
    for (auto& k : n.keys) plan.keys.push_back(std::move(k));
    path.pop_front();
  };
  // Search points already reached since the last commit: reaching one again
  // by another way cannot lead anywhere new.
  std::unordered_set<std::uint64_t> visited;
  auto push = [&] {
    forward = forwardAt(game.st, forward);
    const std::uint64_t when = (plan.keys.size() + pending) / 32;
    const bool seen = !visited.insert(stateKey(game.st) ^ (when * 0x9E3779B97F4A7C15ull)).second;
    path.push_back(Node{session.snapshot(), forward, moveOrder(game.st, forward), seen ? 4 : 0, {}});
  };

  push();
  std::uint64_t spent = 0;
  while (plan.keys.size() + pending < frames) {
    Node& n = path.back();
    const std::uint64_t left = frames - plan.keys.size() - pending;
    const std::uint64_t limit = std::min<std::uint64_t>(kSegmentFrames, left);
    if (n.tried < 4 && spent < kSearchBudget) {
      const bool ok = trySegment(n, limit);
      spent += n.keys.size();
      if (!ok) {
        ++n.tried;
        continue;
      }
      pending += n.keys.size();
      if (path.size() >= kHorizon) {
        commitFront();
        spent = 0;
        visited.clear();
      }
      if (plan.keys.size() + pending >= frames) break;
      push();
      continue;
    }
    // Every move of this node fails: take back the segment before it.
    if (path.size() > 1 && spent < kSearchBudget) {
      path.pop_back();
      Node& parent = path.back();
      pending -= parent.keys.size();
      ++parent.tried;
      continue;
    }
    // Nothing clear from the oldest open point (or the search took too long):
    // sail on with its first move into the crash and let the game reset.
    const std::uint64_t spentBefore = spent;
    while (path.size() > 1) {
      path.pop_back();
      pending -= path.back().keys.size();
    }
    Node& base = path.front();
    session.restore(base.snap);
    current = Move::Hold;
    visited.clear();
    path.clear();
    pending = 0;
    spent = 0;
    for (;;) {
      plan.keys.emplace_back();
      recording = &plan.keys.back();
      const FrameEnd end = session.frame();
      recording = nullptr;
      ++plan.simulated;
      if (end == FrameEnd::Next) {
        if (plan.keys.size() >= frames) break;
        continue;
      }
      if (end == FrameEnd::Crash) ++plan.crashes;
      if (std::getenv("MAREVOL_BENCH_DEBUG") != nullptr)
        std::fprintf(stderr, "pilot: frame %zu ends (%d) at scroll %g boatY %g heading %g speed %g windDir %g fuel %g, search %s\n",
                     plan.keys.size(), static_cast<int>(end), static_cast<double>(game.st.scroll),
                     static_cast<double>(game.st.boatY), static_cast<double>(game.st.heading),
                     static_cast<double>(game.st.speed), static_cast<double>(game.st.windDir),
                     static_cast<double>(game.st.fuel), spentBefore >= kSearchBudget ? "over budget" : "exhausted");
      if (settle(game, end) != Transfer::Run) plan.gameEnded = true;
      break;
    }
    if (plan.gameEnded || plan.keys.size() >= frames) break;
    forward = Move::Right;
    push();
  }
  while (!path.empty() && !plan.gameEnded) {
    if (path.front().keys.empty()) break;
    commitFront();
  }
  if (plan.keys.size() > frames) plan.keys.resize(frames);
  return plan;
}

std::string planScript(const PilotPlan& plan) {
  std::string out = "# Autopilot keys for a benchmark run.\nwait Shift\n";
  for (std::size_t i = 0; i < plan.keys.size(); ++i) {
    if (plan.keys[i].empty()) continue;
    out += "frame " + std::to_string(i + 1) + " " + formatKeys(plan.keys[i]) + "\n";
  }
  return out;
}

// ---------------------------------------------------------------------------
// Pixel counts.

namespace {

constexpr int kW = kScreenWidth, kH = kScreenHeight;

std::int64_t boxPixels(long double x0, long double y0, long double x1, long double y1) {
  int xl = toCoord(x0), xh = toCoord(x1), yl = toCoord(y0), yh = toCoord(y1);
  if (xl > xh) std::swap(xl, xh);
  if (yl > yh) std::swap(yl, yh);
  xl = std::max(xl, 0), xh = std::min(xh, kW - 1), yl = std::max(yl, 0), yh = std::min(yh, kH - 1);
  if (xl > xh || yl > yh) return 0;
  return static_cast<std::int64_t>(xh - xl + 1) * (yh - yl + 1);
}

std::int64_t courseBox(long double x0, long double y0, long double x1, long double y1) {
  return boxPixels(clampCourseCoord(x0), clampCourseCoord(y0), clampCourseCoord(x1), clampCourseCoord(y1));
}

bool onScreen(int x, int y) { return x >= 0 && x < kW && y >= 0 && y < kH; }

// Pixels a raster line sets: one per step along its longer axis, those on screen.
std::int64_t linePixels(Point16 a, Point16 b) {
  const int dx = b.x - a.x, dy = b.y - a.y;
  const int steps = std::max(std::abs(dx), std::abs(dy));
  if (onScreen(a.x, a.y) && onScreen(b.x, b.y)) return steps + 1;
  std::int64_t n = 0;
  for (int s = 0; s <= steps; ++s) {
    const double t = steps == 0 ? 0.0 : static_cast<double>(s) / steps;
    const int x = a.x + static_cast<int>(std::lround(dx * t));
    const int y = a.y + static_cast<int>(std::lround(dy * t));
    n += onScreen(x, y);
  }
  return n;
}

std::int64_t fullHeightLine(long double x) {
  const int cx = toCoord(clampCourseCoord(x));
  return cx >= 0 && cx < kW ? kH : 0;
}

// Pixels drawn by a turtle string: the pen positions around each drawing move
// are found by carrying out the string up to that move on a scratch screen.
std::int64_t turtlePixels(const std::string& commands) {
  static std::unordered_map<std::string, std::int64_t> cache;
  if (auto it = cache.find(commands); it != cache.end()) return it->second;
  static Screen scratch;
  auto penAfter = [&](std::size_t length) {
    scratch.turtle() = TurtleState{};
    scratch.setCursor(Point16{320, 100});
    drawTurtle(scratch, std::string_view(commands).substr(0, length));
    return scratch.cursor();
  };
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  std::int64_t total = 0;
  std::size_t i = 0;
  const std::size_t n = commands.size();
  while (i < n) {
    const std::size_t start = i;
    bool blank = false;
    if (commands[i] == 'B') {
      blank = true;
      ++i;
    }
    const char c = commands[i++];
    bool draws = false;
    if (c == 'T') {
      ++i;  // 'A'
      if (i < n && (commands[i] == '-' || commands[i] == '+')) ++i;
      while (i < n && isDigit(commands[i])) ++i;
    } else if (c == 'C') {
      while (i < n && isDigit(commands[i])) ++i;
    } else if (c == 'M') {
      while (i < n && (isDigit(commands[i]) || commands[i] == '-' || commands[i] == '+' || commands[i] == ','))
        ++i;
      draws = !blank;
    } else {
      while (i < n && isDigit(commands[i])) ++i;
      draws = !blank;
    }
    if (draws) total += linePixels(penAfter(start), penAfter(i));
  }
  cache.emplace(commands, total);
  return total;
}

// Pixels painted by the flood fill of each wind arrow, as drawn by the game.
constexpr std::array<int, 8> kArrowFill = {266, 242, 217, 245, 266, 306, 256, 227};

std::int64_t arrowPixels(float dir) {
  if (!(dir >= 0 && dir <= 7) || dir != std::floor(dir)) return 0;
  const WindArrow& a = kWindArrows[static_cast<std::size_t>(dir)];
  auto p = [](int x, int y) { return Point16{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}; };
  return linePixels(p(a.ax, a.ay), p(a.bx, a.by)) + linePixels(p(a.bx, a.by), p(a.cx, a.cy)) +
         linePixels(p(a.cx, a.cy), p(a.ax, a.ay)) + kArrowFill[static_cast<std::size_t>(dir)];
}

}  // namespace

std::int64_t coursePaint(const RaceState& st) {
  using LD = long double;
  std::int64_t n = 0;
  for (int i = 1; i <= st.obstacleCount && i <= kArraySize; ++i) {
    const auto k = static_cast<std::size_t>(i);
    float rx1 = store(static_cast<LD>(st.obstX1[k]) - st.scroll);
    float rx2 = store(static_cast<LD>(st.obstX2[k]) - st.scroll);
    if (rx1 < 110) rx1 = 110;
    if (rx2 < 110) rx2 = 110;
    if (st.drawnX1[k] < rx1) n += courseBox(st.drawnX1[k], st.drawnY1[k], rx1, st.drawnY2[k]);
    if (st.drawnX2[k] > rx2) n += courseBox(st.drawnX2[k], st.drawnY1[k], rx2, st.drawnY2[k]);
    n += courseBox(rx1, st.obstY1[k], rx2, st.obstY2[k]);
  }
  return n;
}

PaintCount framePaint(const RaceState& before, const RaceState& after, const FrameRecord& record) {
  using LD = long double;
  PaintCount c;
  c.course = coursePaint(before);
  c.finish = fullHeightLine(before.finishX) +
             fullHeightLine(store(static_cast<LD>(before.courseLength) - before.scroll));
  if (record.windTurned) c.wind = arrowPixels(before.windDir) + arrowPixels(after.windDir);
  // The panel bars: red from row 160 up by h, yellow from there to row 100.
  const float fuel = before.fuel <= 0 ? 0.0f : before.fuel;
  const float motorOn = before.fuel <= 0 ? 0.0f : before.motorOn;
  const LD heights[3] = {static_cast<LD>(before.windStrength) * 5, static_cast<LD>(before.speed) * 5,
                         static_cast<LD>(fuel) / 10};
  const int lefts[3] = {10, 40, 70};
  for (int b = 0; b < 3; ++b) {
    const int left = lefts[b];
    const int topY = static_cast<std::int16_t>(160 + toCoord(-heights[b]));
    const int right = left + 20;
    c.panel += boxPixels(left, 160, right, topY) + boxPixels(right, topY, left, 100);
  }
  std::size_t glyphs = 9 + 4 + 7 + printedNumberText(before.lives).size();
  if (motorOn == 1 || motorOn == 0) glyphs += 3;
  if (after.dice == 80 || after.dice == 90) {
    const auto index = static_cast<std::size_t>(clampWhole(roundHalfEven(after.windStrength), 0, 10));
    glyphs += after.windNames[index].size();
  }
  c.text = static_cast<std::int64_t>(glyphs) * 64;
  c.boat = turtlePixels("C9" + before.lastBoatCmd) + turtlePixels("C4" + after.boatCmd + "C15" + after.sailCmdFull);
  return c;
}

double memsetBoundNs(const std::vector<std::int64_t>& pixelsPerFrame, double seconds) {
  if (pixelsPerFrame.empty()) return 0;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kW) * kH, 0);
  std::uint8_t* const base = buffer.data();
  const auto rows = static_cast<std::size_t>(kH);
  std::size_t row = 0;
  int colour = 0;
  std::uint64_t frames = 0;
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  double elapsed = 0;
  do {
    for (const std::int64_t pixels : pixelsPerFrame) {
      colour = (colour + 1) & 15;
      for (std::int64_t left = pixels; left > 0; left -= kW) {
        std::memset(base + row * kW, colour, static_cast<std::size_t>(std::min<std::int64_t>(left, kW)));
        row = row + 1 == rows ? 0 : row + 1;
      }
      benchmark::ClobberMemory();
    }
    frames += pixelsPerFrame.size();
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < seconds);
  benchmark::DoNotOptimize(base);
  return elapsed * 1e9 / static_cast<double>(frames);
}

}  // namespace marevol::bench
