// Sailing physics: sailing table, speed easing, drift, movement, finish test.
#pragma once

#include <array>

#include "state/race_state.hpp"

namespace marevol {

struct SailingEntry {
  float thrust, driftA, driftB, sailShape;
};

// 8 relative wind sectors x 4 sail settings.
using SailingTable = std::array<std::array<SailingEntry, 4>, 8>;
extern const SailingTable kSailingTable;

// One sailing step; true when the course is finished (boatY then unchanged).
bool sailingStep(RaceState& st);

}  // namespace marevol
