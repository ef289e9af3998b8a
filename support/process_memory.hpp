// This process's resident memory, on every system: for the tests that check
// that memory stays steady or bounded.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#include <malloc.h>
#include <psapi.h>
#else
#include <malloc.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>
#endif

namespace marevol::support {

struct ResidentMemory {
  std::uint64_t nowKb = 0;   // 0 when the system gives no figure
  std::uint64_t peakKb = 0;  // the most so far
};

inline ResidentMemory residentMemory() {
  ResidentMemory m;
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters{};
  if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
    m.nowKb = counters.WorkingSetSize / 1024;
    m.peakKb = counters.PeakWorkingSetSize / 1024;
  }
#else
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmRSS:", 0) == 0) m.nowKb = std::strtoull(line.c_str() + 6, nullptr, 10);
    if (line.rfind("VmHWM:", 0) == 0) m.peakKb = std::strtoull(line.c_str() + 6, nullptr, 10);
  }
  // The kernel's peak figure is kept lazily; the larger of both readings.
  rusage usage{};
  if (::getrusage(RUSAGE_SELF, &usage) == 0) m.peakKb = std::max(m.peakKb, static_cast<std::uint64_t>(usage.ru_maxrss));
#endif
  m.peakKb = std::max(m.peakKb, m.nowKb);
  return m;
}

// The bytes the C library's allocator has handed out and not yet taken back;
// nullopt where the library does not tell.
inline std::optional<std::size_t> heapBytesInUse() {
#if defined(_WIN32)
  std::size_t used = 0;
  _HEAPINFO entry{};
  int status;
  while ((status = _heapwalk(&entry)) == _HEAPOK)
    if (entry._useflag == _USEDENTRY) used += entry._size;
  if (status != _HEAPEND && status != _HEAPEMPTY) return std::nullopt;
  return used;
#elif defined(__EMSCRIPTEN__)
  return static_cast<std::size_t>(mallinfo().uordblks);  // the browser build's allocator
#elif defined(__GLIBC__)
  return mallinfo2().uordblks;
#else
  return std::nullopt;
#endif
}

}  // namespace marevol::support
