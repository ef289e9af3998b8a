#include "sim/sailing.hpp"

#include "machine/numbers.hpp"
#include "state/race_rules.hpp"

namespace marevol {

// thrust, driftA, driftB, sailShape for each relative wind sector k (the
// number of 45-degree steps clockwise from the bow to where the wind blows) and
// each sail setting.
const SailingTable kSailingTable = {{
    {{{0, 0, 0, 0}, {1, 0, 0, 1}, {2, 0, 0, 4}, {3, 0, 0, 7}}},  // 0: from astern
    {{{1, 0, 1, 0}, {2, 0, 1, 3}, {3, 0, 1, 6}, {2, 0, 0, 9}}},  // 1: port quarter
    {{{0, 0, 2, 0}, {1, 0, 2, 3}, {2, 0, 1, 6}, {0, 0, 0, 9}}},  // 2: abeam from port
    {{{0, 0, 1, 0}, {2, 0, 1, 3}, {0, 0, 0, 6}, {0, 0, 0, 6}}},  // 3: port bow
    {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},  // 4: dead ahead
    {{{0, 1, 0, 0}, {2, 1, 0, 1}, {0, 0, 0, 4}, {0, 0, 0, 4}}},  // 5: starboard bow
    {{{0, 2, 0, 0}, {1, 2, 0, 1}, {2, 1, 0, 4}, {0, 0, 0, 7}}},  // 6: abeam from starboard
    {{{1, 1, 0, 0}, {2, 1, 0, 1}, {3, 1, 0, 4}, {2, 0, 0, 7}}},  // 7: starboard quarter
}};

namespace {

void takeEntry(RaceState& st, int k) {
  const auto sail = static_cast<int>(clampWhole(roundHalfEven(st.sail), 0, 3));
  const SailingEntry& e = kSailingTable[static_cast<std::size_t>(k)][static_cast<std::size_t>(sail)];
  st.thrust = e.thrust;
  st.driftA = e.driftA;
  st.driftB = e.driftB;
  st.sailShape = e.sailShape;
}

using LD = long double;

}  // namespace

bool sailingStep(RaceState& st) {
  // 1. Sector lookup.
  if (st.heading == st.windDir) takeEntry(st, 0);
  for (int k = 1; k <= 7; ++k) {
    st.probeDir = store(static_cast<LD>(st.heading) + k);
    if (st.probeDir > 7) st.probeDir = store(static_cast<LD>(st.probeDir) - 8);
    if (st.probeDir == st.windDir) takeEntry(st, k);
  }

  // 2. Target speed.
  st.thrust = store(static_cast<LD>(st.thrust) * st.windStrength / 3 + static_cast<LD>(st.motorOn) * 2);

  // 3. Speed easing: both tests may fire in one frame.
  if (st.thrust > st.speed) st.speed = store(static_cast<LD>(st.speed) + static_cast<LD>(0.2f));
  if (st.thrust < st.speed) st.speed = store(static_cast<LD>(st.speed) + static_cast<LD>(-0.2f));

  // 4. Drift.
  st.drift = store(static_cast<LD>(st.driftB) - st.driftA);
  st.drift = store(truncWhole(static_cast<LD>(st.drift) * st.windStrength / 10));

  // 5. Movement by heading.
  st.headingCase = st.heading;
  const LD speed = st.speed;
  const LD drift = st.drift;
  LD dx = 0, dy = 0;
  switch (static_cast<int>(clampWhole(roundHalfEven(st.headingCase), 0, 7))) {
    case 0:
      dx = 0 + drift;
      dy = -speed;
      break;
    case 1:
      dx = speed / 2 + drift / 2;
      dy = -speed / 2;
      break;
    case 2:
      dx = speed;
      dy = drift;
      break;
    case 3:
      dx = speed / 2 + drift / 2;
      dy = speed / 2;
      break;
    case 4:
      dx = 0 + drift;
      dy = speed;
      break;
    case 5:
      dx = -speed / 2 + drift / 2;
      dy = speed / 2;
      break;
    case 6:
      dx = -speed;
      dy = -drift;
      break;
    case 7:
      dx = -speed / 2 + drift / 2;
      dy = -speed / 2;
      break;
  }
  st.dx = store(dx);
  st.dy = store(dy);

  // 6. Scroll by the whole pixels of the horizontal movement (floor).
  st.scroll = store(floorWhole(static_cast<LD>(st.scroll) + st.dx));

  // 7. Finish test.
  if (static_cast<LD>(st.scroll) + kFinishReach >= st.courseLength) return true;

  // 8. Vertical movement, unrounded and unlimited.
  st.boatY = store(static_cast<LD>(st.boatY) + st.dy);
  return false;
}

}  // namespace marevol
