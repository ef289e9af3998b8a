// Whole frames, the parts of a frame, the course drawing's growth with the
// number and size of obstacles, and start-up to the first frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

#include "bench/allocation_count.hpp"
#include "bench/courses.hpp"
#include "bench/cruise.hpp"
#include "bench/paint_count.hpp"
#include "bench/session.hpp"
#include "display/boat.hpp"
#include "display/course_view.hpp"
#include "display/playfield.hpp"
#include "flow/startup.hpp"
#include "sim/controls.hpp"
#include "sim/frame_loop.hpp"
#include "sim/probes.hpp"
#include "support/temp_dir.hpp"

namespace marevol::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Frames of one cycle: the cruise autopilot's first frames on the course. The
// benchmark runs them in order and then puts the game back to its first race
// frame, so every timed frame is a frame of a real, crash-free race.
constexpr std::uint64_t kCycleFrames = 10000;

struct Cycle {
  const CourseCase* course = nullptr;
  std::unique_ptr<Session> session;
  std::optional<Snapshot> start, middle;
  std::vector<std::vector<KeyDown>> keys;
  std::size_t index = 0;            // frame of the cycle being run (its keys are handed over)
  std::vector<std::int64_t> paint;  // pixel writes of each frame of the cycle
  std::vector<float> scrolls;       // scroll at the start of each frame
  PaintCount sum;
  double boundNs = 0;  // memset bound per frame over the cycle, timed after each run of frames
  int crashes = 0;
  std::size_t length() const { return paint.size(); }
};

Cycle& cycleFor(const std::string& name) {
  static std::map<std::string, std::unique_ptr<Cycle>> cycles;
  if (auto it = cycles.find(name); it != cycles.end()) return *it->second;
  auto c = std::make_unique<Cycle>();
  c->course = &courseCase(name);
  CruisePlan plan = planCruise(c->course->fileText, kCycleFrames);
  c->keys = std::move(plan.keys);
  c->crashes = plan.crashes;
  c->session = std::make_unique<Session>(c->course->fileText);
  Session& s = *c->session;
  Cycle* cp = c.get();
  s.backend().setKeySource([cp](std::vector<KeyDown>& keys) {
    if (cp->index < cp->keys.size()) keys = cp->keys[cp->index];
  });
  c->start = s.snapshot();
  // The untimed pass: what each frame paints, from the state around it.
  for (std::size_t i = 0; i < c->keys.size() && s.racing(); ++i) {
    if (i == c->keys.size() / 2) c->middle = s.snapshot();
    const RaceState before = s.game().st;
    c->index = i;
    const FrameEnd end = s.frame();
    const PaintCount p = framePaint(before, s.game().st, s.game().frame);
    c->paint.push_back(p.total());
    c->scrolls.push_back(before.scroll);
    c->sum.course += p.course, c->sum.finish += p.finish, c->sum.panel += p.panel;
    c->sum.text += p.text, c->sum.wind += p.wind, c->sum.boat += p.boat;
    if (end != FrameEnd::Next) break;  // a crash the autopilot could not avoid ends the cycle
  }
  if (!c->middle) c->middle = s.snapshot();
  s.restore(*c->start);
  c->index = 0;
  return *cycles.emplace(name, std::move(c)).first->second;
}

double perFrame(std::int64_t total, const Cycle& c) {
  return static_cast<double>(total) / static_cast<double>(c.length());
}

void frameBenchmark(benchmark::State& state, const std::string& name) {
  Cycle& c = cycleFor(name);
  if (c.length() == 0) {
    state.SkipWithError("the course cannot be raced");
    return;
  }
  Session& s = *c.session;
  s.restore(*c.start);
  c.index = 0;
  const std::uint64_t allocs0 = allocationCount();
  const auto t0 = Clock::now();
  for (auto _ : state) {
    if (c.index == c.length()) {
      state.PauseTiming();
      s.restore(*c.start);
      c.index = 0;
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(s.frame());
    ++c.index;
  }
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
  const auto n = static_cast<double>(state.iterations());
  // The frame in whole-screen memsets, the memset timed right after the frames.
  state.counters["screen_memsets"] = (ns / n) / screenMemsetNs(0.05);
  // Pixels of exactly the frames that ran: whole cycles and a first part.
  const std::size_t whole = static_cast<std::size_t>(state.iterations()) / c.length();
  const std::size_t part = static_cast<std::size_t>(state.iterations()) % c.length();
  std::int64_t cycleSum = 0, partSum = 0;
  for (std::size_t i = 0; i < c.length(); ++i) {
    cycleSum += c.paint[i];
    if (i < part) partSum += c.paint[i];
  }
  const double painted =
      (static_cast<double>(whole) * static_cast<double>(cycleSum) + static_cast<double>(partSum)) / n;
  // The memset bound scales with the pixels written. It is timed right after
  // the frames, so that both meet the same load on a shared machine.
  c.boundNs = memsetBoundNs(c.paint, 0.1);
  const double bound = c.boundNs * painted / (static_cast<double>(cycleSum) / static_cast<double>(c.length()));
  state.counters["painted_px"] = painted;
  state.counters["memset_ns"] = bound;
  state.counters["x_memset"] = (ns / n) / bound;
  state.counters["frames/s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
  state.counters["allocs"] = static_cast<double>(allocationCount() - allocs0) / n;
  state.counters["course_px"] = perFrame(c.sum.course, c);
  state.counters["panel_px"] = perFrame(c.sum.panel + c.sum.text, c);
  state.counters["boat_px"] = perFrame(c.sum.boat, c);
  state.SetLabel(c.course->label + "; cycle " + std::to_string(c.length()) + " frames" +
                 (c.crashes ? ", " + std::to_string(c.crashes) + " crashes" : ""));
}

void BM_Frame_Heaviest(benchmark::State& state) { frameBenchmark(state, "heaviest"); }
void BM_Frame_Synthetic30(benchmark::State& state) { frameBenchmark(state, "synthetic30"); }
void BM_Frame_Sparse(benchmark::State& state) { frameBenchmark(state, "sparse"); }
BENCHMARK(BM_Frame_Heaviest)->MinTime(1.0);
BENCHMARK(BM_Frame_Synthetic30)->MinTime(1.0);
BENCHMARK(BM_Frame_Sparse)->MinTime(1.0);

// --- the parts of a frame, on the heaviest course halfway through its cycle ---

Cycle& partsCycle(benchmark::State& state) {
  Cycle& c = cycleFor("heaviest");
  c.session->restore(*c.middle);
  c.index = c.keys.size();  // no keys from here on
  state.SetLabel(c.course->label);
  return c;
}

void BM_Part_DrawCourse(benchmark::State& state) {
  Cycle& c = partsCycle(state);
  RaceState& st = c.session->game().st;
  Screen& screen = c.session->svc().screen();
  // The scrolls of the cycle in order, so that the erase strips are those of a race.
  std::size_t j = 0;
  std::int64_t painted = 0;
  const std::uint64_t allocs0 = allocationCount();
  for (auto _ : state) {
    st.scroll = c.scrolls[j];
    j = j + 1 == c.length() ? 0 : j + 1;
    drawCourse(screen, st);
  }
  allocationCounter(state, allocs0);
  // The same sequence once more, untimed, for the pixel count.
  c.session->restore(*c.middle);
  for (std::size_t i = 0; i < c.length(); ++i) {
    st.scroll = c.scrolls[i];
    painted += coursePaint(st);
    drawCourse(screen, st);
  }
  state.counters["painted_px"] = static_cast<double>(painted) / static_cast<double>(c.length());
  state.counters["obstacles"] = st.obstacleCount;
}
BENCHMARK(BM_Part_DrawCourse);

void BM_Part_UpdatePanel(benchmark::State& state) {
  Cycle& c = partsCycle(state);
  const std::uint64_t allocs0 = allocationCount();
  for (auto _ : state) updatePanel(c.session->svc().screen(), c.session->game().st);
  allocationCounter(state, allocs0);
}
BENCHMARK(BM_Part_UpdatePanel);

// The 200 polls with no key waiting (the frame's keys have been handed over).
void BM_Part_PollControls(benchmark::State& state) {
  Cycle& c = partsCycle(state);
  const std::uint64_t allocs0 = allocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(pollControls(c.session->game()));
  allocationCounter(state, allocs0);
  state.counters["ns_per_poll"] = benchmark::Counter(200.0 * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Part_PollControls);

void BM_Part_DrawBoat(benchmark::State& state) {
  Cycle& c = partsCycle(state);
  const std::uint64_t allocs0 = allocationCount();
  for (auto _ : state) drawBoat(c.session->svc().screen(), c.session->game().st);
  allocationCounter(state, allocs0);
}
BENCHMARK(BM_Part_DrawBoat);

void BM_Part_ProbeCollisions(benchmark::State& state) {
  Cycle& c = partsCycle(state);
  const std::uint64_t allocs0 = allocationCount();
  bool hit = false;
  for (auto _ : state) {
    hit = probeCollisions(c.session->game());
    benchmark::DoNotOptimize(hit);
  }
  allocationCounter(state, allocs0);
  if (hit) state.SetLabel(c.course->label + "; a probe sees an obstacle");
}
BENCHMARK(BM_Part_ProbeCollisions);

// --- course drawing against the number and size of obstacles ---

// Args: number of obstacles, and their size: 8 x 8, 40 x 40, 120 x 80 or the
// whole water area, 528 x 200. The course moves one pixel to and fro, so that
// every obstacle also erases a strip each time.
constexpr int kSizes[4][2] = {{8, 8}, {40, 40}, {120, 80}, {528, 200}};

void BM_DrawCourseScaling(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  const auto w = static_cast<float>(kSizes[state.range(1)][0]);
  const auto h = static_cast<float>(kSizes[state.range(1)][1]);
  Screen screen;
  RaceState st;
  st.obstacleCount = static_cast<float>(count);
  for (int k = 1; k <= count; ++k) {
    const auto i = static_cast<std::size_t>(k);
    st.obstX1[i] = 112 + static_cast<float>((k * 53) % std::max(1, 529 - static_cast<int>(w)));
    st.obstY1[i] = static_cast<float>((k * 29) % std::max(1, 201 - static_cast<int>(h)));
    st.obstX2[i] = st.obstX1[i] + w - 1;
    st.obstY2[i] = st.obstY1[i] + h - 1;
    st.obstColor[i] = static_cast<float>(1 + k % 8);
  }
  st.courseLength = 5000;
  drawCourse(screen, st);
  st.scroll = 1;
  drawCourse(screen, st);
  std::int64_t painted[2];
  for (int parity = 0; parity < 2; ++parity) {
    st.scroll = static_cast<float>(parity);
    painted[parity] = coursePaint(st);
    drawCourse(screen, st);
  }
  float scroll = 0;
  for (auto _ : state) {
    st.scroll = scroll;
    scroll = 1 - scroll;
    drawCourse(screen, st);
  }
  state.counters["painted_px"] = static_cast<double>(painted[0] + painted[1]) / 2;
  state.counters["px/s"] =
      benchmark::Counter(static_cast<double>(painted[0] + painted[1]) / 2 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawCourseScaling)->ArgNames({"n", "size"})->ArgsProduct({{1, 10, 30}, {0, 1, 2, 3}});

// --- start-up to the first frame ---

// A fresh game each time: service, start-up with the title wait ended by a key,
// the playfield, the course file opened and its first course read, then the
// first race frame.
void BM_StartUpToFirstFrame(benchmark::State& state) {
  const CourseCase& c = courseCase("heaviest");
  support::TempWorkDir dir("marevol-bench");
  dir.write("marevol.dat", c.fileText);
  const std::uint64_t allocs0 = allocationCount();
  for (auto _ : state) {
    BenchBackend backend;
    Service svc(backend, "");
    Game game(svc);
    if (startGame(game) != Transfer::Run) {
      state.SkipWithError("the course file holds no course");
      break;
    }
    svc.beginFrame();
    benchmark::DoNotOptimize(runFrame(game));
  }
  allocationCounter(state, allocs0);
  state.SetLabel(c.label);
}
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace marevol::bench
