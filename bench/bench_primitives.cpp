// The drawing primitives, turtle strings and the course file reader.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/allocation_count.hpp"
#include "machine/screen.hpp"
#include "machine/turtle.hpp"
#include "state/course_file.hpp"
#include "support/temp_dir.hpp"

namespace marevol::bench {
namespace {

void pixelRate(benchmark::State& state, std::int64_t pixels) {
  state.counters["px"] = static_cast<double>(pixels);
  state.counters["px/s"] = benchmark::Counter(static_cast<double>(pixels) * static_cast<double>(state.iterations()),
                                              benchmark::Counter::kIsRate);
}

// Args: width, height of the box (at x 112, y 0).
void BM_FillBox(benchmark::State& state) {
  Screen screen;
  const auto w = state.range(0), h = state.range(1);
  int colour = 0;
  const std::uint64_t allocs0 = allocationCount();
  for (auto _ : state) {
    screen.fillBox(112, 0, static_cast<long double>(111 + w), static_cast<long double>(h - 1), colour);
    colour = (colour + 1) & 15;
  }
  allocationCounter(state, allocs0);
  pixelRate(state, w * h);
}
BENCHMARK(BM_FillBox)->Args({2, 80})->Args({10, 10})->Args({21, 61})->Args({100, 100})->Args({528, 200});

// One memset of a whole screen-sized buffer: the unit of the frames' screen_memsets.
void BM_MemsetScreen(benchmark::State& state) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0);
  int colour = 0;
  for (auto _ : state) {
    colour = (colour + 1) & 15;
    std::memset(buffer.data(), colour, buffer.size());
    benchmark::ClobberMemory();
  }
  pixelRate(state, static_cast<std::int64_t>(buffer.size()));
}
BENCHMARK(BM_MemsetScreen);

struct LineCase {
  const char* name;
  int x0, y0, x1, y1;
  std::int64_t pixels;
};
constexpr LineCase kLines[] = {
    {"finish line, x 400 from y 0 to 200", 400, 0, 400, 200, 200},
    {"diagonal (0,0)-(639,199)", 0, 0, 639, 199, 640},
    {"hull side (300,130)-(324,130)", 300, 130, 324, 130, 25},
    {"off screen, clipped away", -50, -50, -10, -300, 0},
};

void BM_DrawLine(benchmark::State& state) {
  Screen screen;
  const LineCase& l = kLines[state.range(0)];
  int colour = 0;
  const std::uint64_t allocs0 = allocationCount();
  for (auto _ : state) {
    screen.drawLine(l.x0, l.y0, l.x1, l.y1, colour);
    colour = (colour + 1) & 15;
  }
  allocationCounter(state, allocs0);
  pixelRate(state, l.pixels);
  state.SetLabel(l.name);
}
BENCHMARK(BM_DrawLine)->DenseRange(0, 3);

// Fills from (x, y) bounded by white, alternately in two colours so that every
// fill repaints the whole region; the first fill brings the queue to its
// working size before the allocations are counted.
void runAlternatingFill(benchmark::State& state, Screen& screen, int x, int y, std::int64_t pixels) {
  bool odd = false;
  screen.floodFill(x, y, 9, 15);
  const std::uint64_t allocs0 = allocationCount();
  for (auto _ : state) {
    odd = !odd;
    screen.floodFill(x, y, odd ? 1 : 9, 15);
  }
  allocationCounter(state, allocs0);
  pixelRate(state, pixels);
}

// The water area as the playfield draws it: x 112..639 right of the white divider.
void BM_FloodFillWater(benchmark::State& state) {
  Screen screen;
  screen.drawLine(110, 0, 110, 200, 4);
  screen.drawLine(111, 0, 111, 200, 15);
  runAlternatingFill(state, screen, 151, 61, 528 * 200);
}
BENCHMARK(BM_FloodFillWater)->Unit(benchmark::kMicrosecond);

// The whole screen, with no border pixel anywhere.
void BM_FloodFillScreen(benchmark::State& state) {
  Screen screen;
  runAlternatingFill(state, screen, 320, 100, 640 * 200);
}
BENCHMARK(BM_FloodFillScreen)->Unit(benchmark::kMicrosecond);

// A fill bounded by a comb of 64 vertical walls open at alternate ends: many
// short runs and a long queue.
void BM_FloodFillComb(benchmark::State& state) {
  Screen screen;
  for (int x = 10; x < 640; x += 10) {
    if ((x / 10) % 2 == 0)
      screen.drawLine(x, 0, x, 190, 15);
    else
      screen.drawLine(x, 9, x, 199, 15);
  }
  bool odd = false;
  screen.floodFill(1, 1, 9, 15);
  const std::uint64_t allocs0 = allocationCount();
  for (auto _ : state) {
    odd = !odd;
    screen.floodFill(1, 1, odd ? 1 : 9, 15);
  }
  allocationCounter(state, allocs0);
}
BENCHMARK(BM_FloodFillComb)->Unit(benchmark::kMicrosecond);

struct TurtleCase {
  const char* name;
  const char* commands;
};
constexpr TurtleCase kTurtles[] = {
    {"boat, heading 0", "C4BM300,130TA360U10E7F7D20L13U10C15BE7TA0D15"},
    {"boat, heading 1, sail 4", "C4BM300,130TA315U10E7F7D20L13U10C15BE7TA0L30"},
    {"probe move", "TA315BR5BU19"},
};

void BM_Turtle(benchmark::State& state) {
  Screen screen;
  const TurtleCase& t = kTurtles[state.range(0)];
  const std::uint64_t allocs0 = allocationCount();
  for (auto _ : state) drawTurtle(screen, t.commands);
  allocationCounter(state, allocs0);
  state.SetLabel(t.name);
}
BENCHMARK(BM_Turtle)->DenseRange(0, 2);

// --- the course file reader ---

// A 10 MB course file: courses of 29 records and a terminator, numbers of the
// kinds real courses use, CR LF line ends.
const std::string& tenMegabyteFile() {
  static const support::TempDir dir("marevol-bench");
  static std::string path;
  if (!path.empty()) return path;
  std::string text;
  text.reserve(10'500'000);
  char buf[96];
  for (unsigned k = 0; text.size() < 10'000'000; ++k) {
    if (k % 30 == 29) {
      text += "-1\r\n";
      continue;
    }
    std::snprintf(buf, sizeof buf, "%u,%u,%u,%u,%u\r\n", 200 + (k * 37) % 5000, (k * 13) % 180, 260 + (k * 37) % 5000,
                  20 + (k * 13) % 180, 1 + k % 14);
    text += buf;
  }
  path = dir.write("big.dat", text).string();
  return path;
}

void BM_CourseReader10MB(benchmark::State& state) {
  const std::string& path = tenMegabyteFile();
  const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
  std::int64_t numbers = 0;
  for (auto _ : state) {
    CourseFile file;
    file.open(path);
    numbers = 0;
    while (!file.atEndOfFile()) {
      benchmark::DoNotOptimize(file.readCourseNumber());
      ++numbers;
    }
  }
  state.SetBytesProcessed(bytes * static_cast<std::int64_t>(state.iterations()));
  state.counters["numbers"] = static_cast<double>(numbers);
  state.counters["ns_per_number"] =
      benchmark::Counter(static_cast<double>(numbers) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CourseReader10MB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace marevol::bench
