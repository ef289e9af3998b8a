// Heap allocations made by the process so far, counted by the benchmark
// program's own operator new, and their count per iteration as a counter.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace marevol::bench {

std::uint64_t allocationCount();

// Sets the "allocs" counter: allocations per iteration since allocs0.
inline void allocationCounter(benchmark::State& state, std::uint64_t allocs0) {
  state.counters["allocs"] = static_cast<double>(allocationCount() - allocs0) / static_cast<double>(state.iterations());
}

}  // namespace marevol::bench
