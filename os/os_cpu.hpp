// The processor cores this process may run on.
#pragma once

#include <cstddef>

namespace marevol::os {

// The cores the system lets this process use (its affinity: `taskset -c 0`
// leaves one), at least 1.
std::size_t usableCores();

}  // namespace marevol::os
