// The local calendar time, on every system.
#pragma once

#include <ctime>

namespace marevol::os {

inline std::tm localTime(std::time_t t) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  return local;
}

}  // namespace marevol::os
