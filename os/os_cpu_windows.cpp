/*
 * Counts the set bits of the process affinity mask (0x0F gives 4), or takes the hardware's thread
 * count without a usable mask.
 */
#include <windows.h>

#include <bitset>
#include <thread>

#include "os/os_cpu.hpp"

namespace marevol::os {

std::size_t usableCores() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
    return std::bitset<sizeof(DWORD_PTR) * 8>(process).count();
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

}  // namespace marevol::os
