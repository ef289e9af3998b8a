/*
 * Counts the cores in the affinity mask on Linux; elsewhere, or when that call fails, it takes the
 * hardware's thread count.
 */
#include <thread>

#include "os/os_cpu.hpp"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

namespace marevol::os {

std::size_t usableCores() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<std::size_t>(n);
  }
#endif
  const unsigned n = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 for "unknown".
  return n > 0 ? n : 1;
}

}  // namespace marevol::os
