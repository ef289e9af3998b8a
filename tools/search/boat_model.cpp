/*
 * Advances a boat by one frame for the search. The step applies fuel and key first, asks for the
 * resulting speed and move, then changes the position and tests for the finish and for a crash.
 * The move comes from the game's sailing step, run on a scratch race state, and is remembered for
 * as long as the wind stays the same. Cache and scratch state change on nearly every call, so
 * threads that run at once each need their own model.
 */
#include "tools/search/boat_model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "machine/numbers.hpp"
#include "sim/sailing.hpp"
#include "state/race_rules.hpp"

namespace marevol {

// Exact float comparison without tolerance: a difference in the last bit already makes two boats
// differ.
bool sameBoat(const Boat& a, const Boat& b) {
  return a.scroll == b.scroll && a.boatY == b.boatY && a.speed == b.speed && a.heading == b.heading &&
         a.sail == b.sail && a.motorOn == b.motorOn && a.fuel == b.fuel;
}

Boat boatOf(const RaceState& st) {
  return Boat{st.scroll, st.boatY, st.speed, st.heading, st.sail, st.motorOn, st.fuel};
}

BoatModel::Motion BoatModel::motion(float heading, float sail, float motorOn, float speed, const Wind& w) {
  if (w.dir != cachedWind_.dir || w.strength != cachedWind_.strength) {
    cachedWind_ = w;
    // Raising the generation makes all remembered motions stale without touching the table. When
    // the counter wraps to 0, the mark of an unused slot, the table is really cleared, or very old
    // slots could look current.
    if (++generation_ == 0) {
      cache_.fill(Slot{});
      generation_ = 1;
    }
  }
  // Only a slot, taken for speeds of 0 and more: the exact speed is compared.
  const long speedSlot = static_cast<long>(speed * 5.0f + 0.5f);  // NOLINT(bugprone-incorrect-roundings)
  // The values become table indexes, so they must be whole and in range. Anything else, such as a
  // speed of 25.5 or more, is computed afresh each time.
  const bool cacheable = heading >= 0 && heading <= 7 && heading == std::floor(heading) && sail >= 0 && sail <= 3 &&
                         sail == std::floor(sail) && (motorOn == 0 || motorOn == 1) && speed >= 0 &&
                         speedSlot < static_cast<long>(kSpeedSlots);
  Slot* slot = nullptr;
  if (cacheable) {
    const std::size_t index = ((static_cast<std::size_t>(heading) * 4 + static_cast<std::size_t>(sail)) * 2 +
                               static_cast<std::size_t>(motorOn)) *
                                  kSpeedSlots +
                              static_cast<std::size_t>(speedSlot);
    slot = &cache_[index];
    // Speeds 3.0 and 3.05 both fall into slot 15, so the stored speed must match exactly;
    // otherwise the newer motion replaces the older.
    if (slot->generation == generation_ && slot->speedIn == speed) return slot->motion;
  }
  scratch_.heading = heading;
  scratch_.sail = sail;
  scratch_.motorOn = motorOn;
  scratch_.windDir = w.dir;
  scratch_.windStrength = w.strength;
  scratch_.speed = speed;
  scratch_.scroll = 0;
  scratch_.boatY = 0;
  scratch_.courseLength = INFINITY;  // never finished: the move is wanted
  (void)sailingStep(scratch_);
  const Motion m{scratch_.speed, scratch_.dx, scratch_.dy};
  if (slot) *slot = Slot{speed, m, generation_};
  return m;
}

// `to` must not be the same object as `from`, whose old position is still read after the move.
StepEnd BoatModel::step(const Boat& from, Action a, const Wind& w, Boat& to) {
  to = from;
  // This comes before the key, so Space can start the motor on an empty tank for one frame, until
  // this test stops it again.
  if (to.fuel <= 0) {
    to.motorOn = 0;
    to.fuel = 0;
  }
  if (to.motorOn == 1) to.fuel = store(static_cast<long double>(to.fuel) - 1);
  switch (a) {
    case kRight: to.heading = to.heading + 1 > 7 ? 0 : to.heading + 1; break;
    case kLeft: to.heading = to.heading - 1 < 0 ? 7 : to.heading - 1; break;
    case kUp: to.sail = std::min(3.0f, to.sail + 1); break;
    case kDown: to.sail = std::max(0.0f, to.sail - 1); break;
    case kSpace: to.motorOn = to.motorOn == 0 ? 1.0f : 0.0f; break;
    default: break;
  }
  const Motion m = motion(to.heading, to.sail, to.motorOn, to.speed, w);
  to.speed = m.speed;
  // The rest of the sailing step: scroll by the whole pixels of the move, the
  // finish test, then the unrounded vertical move.
  to.scroll = store(floorWhole(static_cast<long double>(to.scroll) + m.dx));
  // A finishing boat returns before its vertical move and the probes: it cannot crash in that
  // frame, and `to` keeps the old boatY.
  if (static_cast<long double>(to.scroll) + kFinishReach >= course_.length) return StepEnd::Finished;
  to.boatY = store(static_cast<long double>(to.boatY) + m.dy);
  const long y = static_cast<long>(std::floor(to.boatY));
  const int h = static_cast<int>(to.heading);
  if (course_.probesHit(h, static_cast<long>(from.scroll) + kBoatStartX, y)) return StepEnd::Dead;
  // A fast boat on a diagonal can meet its own hull, drawn before the move.
  if ((h & 1) && std::abs(y - static_cast<long>(std::floor(from.boatY))) >= 4) return StepEnd::Dead;
  return StepEnd::Alive;
}

}  // namespace marevol
