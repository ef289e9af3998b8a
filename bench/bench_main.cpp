// The benchmark program. Besides the benchmarks it prepares the whole-program
// runs of scripts/bench.sh:
//   marevol_bench --make-run COURSE DIR FRAMES
// writes DIR/marevol.dat (the course: heaviest, synthetic30 or sparse) and
// DIR/run.script (cruise autopilot keys that keep the boat racing for FRAMES frames).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "bench/allocation_count.hpp"
#include "bench/courses.hpp"
#include "bench/cruise.hpp"

namespace {

std::atomic<std::uint64_t> gAllocations{0};

void* countedAllocation(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}

}  // namespace

// Every allocation of the process is counted, so that a benchmark can report
// how many heap allocations one iteration makes.
void* operator new(std::size_t n) { return countedAllocation(n); }
void* operator new[](std::size_t n) { return countedAllocation(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace marevol::bench {

std::uint64_t allocationCount() { return gAllocations.load(std::memory_order_relaxed); }

namespace {

int makeRun(const std::string& name, const std::string& dir, const std::string& framesText) {
  char* end = nullptr;
  const unsigned long long frames = std::strtoull(framesText.c_str(), &end, 10);
  if (framesText.empty() || *end != '\0' || frames == 0) {
    std::fprintf(stderr, "marevol_bench: --make-run needs a frame count, not \"%s\"\n", framesText.c_str());
    return 2;
  }
  const CourseCase& c = courseCase(name);
  std::filesystem::create_directories(dir);
  {
    std::ofstream out(std::filesystem::path(dir) / "marevol.dat", std::ios::binary | std::ios::trunc);
    out << c.fileText;
  }
  const CruisePlan plan = planCruise(c.fileText, frames);
  {
    std::ofstream out(std::filesystem::path(dir) / "run.script", std::ios::binary | std::ios::trunc);
    out << cruiseScript(plan);
  }
  std::printf("course: %s\nautopilot: %zu frames planned, %d unavoidable crashes, %llu frames simulated%s\n",
              c.label.c_str(), plan.keys.size(), plan.crashes, static_cast<unsigned long long>(plan.simulated),
              plan.gameEnded ? ", the game ended early" : "");
  return plan.gameEnded ? 1 : 0;
}

}  // namespace
}  // namespace marevol::bench

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--make-run") == 0) {
    if (argc != 5) {
      std::fprintf(stderr, "usage: marevol_bench --make-run heaviest|synthetic30|sparse DIR FRAMES\n");
      return 2;
    }
    try {
      return marevol::bench::makeRun(argv[2], argv[3], argv[4]);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "marevol_bench: %s\n", e.what());
      return 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
