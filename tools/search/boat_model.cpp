/*
 * Works out what one frame does to a boat, for a set of keys at once. computeMotion runs the
 * sailing step on a scratch state at position zero; children finds its result in a cache, adds it
 * to the parent's position and then tests the finish and the probes. The cache, its generation and
 * the scratch state belong to the BoatModel and change during calls, so threads must not use one
 * model at the same time.
 */
#include "tools/search/boat_model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "machine/numbers.hpp"
#include "sim/sailing.hpp"
#include "state/race_rules.hpp"

namespace marevol {

bool sameBoat(const Boat& a, const Boat& b) {
  return a.scroll == b.scroll && a.boatY == b.boatY && a.speed == b.speed && a.heading == b.heading &&
         a.sail == b.sail && a.motorOn == b.motorOn && a.fuel == b.fuel;
}

Boat boatOf(const RaceState& st) {
  return Boat{st.scroll, st.boatY, st.speed, st.heading, st.sail, st.motorOn, st.fuel};
}

float scrollAfter(float scroll, float dx) { return store(floorWhole(static_cast<long double>(scroll) + dx)); }

bool finishedAt(float scroll, float length) { return static_cast<long double>(scroll) + kFinishReach >= length; }

BoatModel::Move BoatModel::computeMotion(float heading, float sail, float motorOn, float speed, const Wind& w) {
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
  const float dx = scratch_.dx;
  // A tiny negative dx shows what dxPlain is for: 1000 - 2^-60 rounds to 1000 in an 80-bit long
  // double, while 1000 + floor(dx) is 999. Such moves go through scrollAfter instead.
  return Move{Motion{scratch_.speed, dx, scratch_.dy}, std::floor(dx), dx == 0 || std::fabs(dx) >= 0x1p-20f,
              speedInFifths(scratch_.speed)};
}

// Has to agree with `step`, down to the order of the tests. A finished child has its new scroll
// but still the parent's boatY, and `row` is written only for a living one.
void BoatModel::children(const Boat& from, const Wind& w, std::array<Child, kActions>& out, unsigned keys) {
  // The common case: whole heading and sail in range, the motor off or on, a
  // speed with a place in the cache and a whole scroll below 2^16. Then every
  // key's boat is the parent's with its heading, sail or motor changed, and
  // its motion is found by index.
  const bool plain = from.heading >= 0 && from.heading <= 7 && from.sail >= 0 && from.sail <= 3 &&
                     (from.motorOn == 0 || from.motorOn == 1) && from.speed >= 0 &&
                     from.speed < static_cast<float>(kSpeedSlots) / 5.0f - 1.0f && from.scroll > -65536.0f &&
                     from.scroll < 65536.0f && static_cast<float>(static_cast<int>(from.heading)) == from.heading &&
                     static_cast<float>(static_cast<int>(from.sail)) == from.sail &&
                     static_cast<float>(static_cast<std::int32_t>(from.scroll)) == from.scroll;
  if (!plain) {
    for (int a = 0; a < kActions; ++a) {
      if ((keys >> a & 1) == 0) continue;
      Child& c = out[static_cast<std::size_t>(a)];
      c.end = step(from, static_cast<Action>(a), w, c.boat, c.row);
      c.speedFifths = speedInFifths(c.boat.speed);
    }
    return;
  }
  if (w.dir != cachedWind_.dir || w.strength != cachedWind_.strength) {
    cachedWind_ = w;
    // A new wind only raises the generation, which makes all 32768 slots stale without touching
    // them. On a wrap to 0 they are cleared, since old slots could match again, and counting
    // resumes at 1 because 0 marks an empty slot.
    if (++generation_ == 0) {
      std::fill(cache_.begin(), cache_.end(), Slot{});
      generation_ = 1;
    }
  }
  Boat base = from;
  if (base.fuel <= 0) {
    base.motorOn = 0;
    base.fuel = 0;
  }
  // The burn goes by the motor before the key: Space still pays for this frame when it stops a
  // running motor, and pays nothing when it starts one. Fuel 1 becomes 0 with the motor still on;
  // the check above stops it a frame later.
  if (base.motorOn == 1) base.fuel = base.fuel - 1.0f;
  const int h = static_cast<int>(from.heading), sl = static_cast<int>(from.sail), mo = static_cast<int>(base.motorOn);
  // Speed 2.4 gives slot 12. The bound in `plain`, 24.6, keeps the slot at 123 or less, inside the
  // 128.
  const auto speedSlot = static_cast<std::size_t>(from.speed * 5.0f + 0.5f);  // NOLINT(bugprone-incorrect-roundings)
  const long fromCx = static_cast<long>(from.scroll) + kBoatStartX;
  const long fromRow = floorToLong(from.boatY);
  const auto length = static_cast<double>(course_.length);
  // One key's boat: the parent's with heading nh, sail ns and motor nm.
  const auto child = [&](Action a, int nh, int ns, int nm) {
    // The layout must match cachedMotion, which fills the same cache. Heading 1, sail 2, motor on
    // and speed slot 12 give (1 * 4 + 2) * 2 + 1 = 13, then set 13 * 128 + 12 = 1676, whose ways
    // start at 6704.
    const std::size_t set =
        ((static_cast<std::size_t>(nh) * 4 + static_cast<std::size_t>(ns)) * 2 + static_cast<std::size_t>(nm)) *
            kSpeedSlots +
        speedSlot;
    Slot* ways = &cache_[set * kWays];
    const Move* m = nullptr;
    for (std::size_t k = 0; k < kWays; ++k)
      if (ways[k].generation == generation_ && ways[k].speedIn == from.speed) {
        m = &ways[k].move;
        break;
      }
    if (!m) {
      Slot& slot = ways[nextWay_[set]];
      nextWay_[set] = static_cast<std::uint8_t>((nextWay_[set] + 1) % kWays);
      slot = Slot{from.speed, generation_,
                  computeMotion(static_cast<float>(nh), static_cast<float>(ns), static_cast<float>(nm), from.speed, w)};
      m = &slot.move;
    }
    Child& c = out[static_cast<std::size_t>(a)];
    Boat& to = c.boat;
    to = base;
    to.heading = static_cast<float>(nh);
    to.sail = static_cast<float>(ns);
    to.motorOn = static_cast<float>(nm);
    to.speed = m->motion.speed;
    c.speedFifths = m->speedFifths;
    to.scroll = m->dxPlain ? from.scroll + m->dxWhole : scrollAfter(from.scroll, m->motion.dx);
    // (The scroll is whole and below 2^16 + 2^24: + 355 is exact in double.)
    if (static_cast<double>(to.scroll) + kFinishReach >= length) {
      c.end = StepEnd::Finished;
      return;
    }
    to.boatY = from.boatY + m->motion.dy;
    const long y = floorToLong(to.boatY);
    // Rows count here, not the exact move: from y 100.9 to 104.1 is 4 rows, and so dead on an odd
    // heading, though the boat moved only 3.2 pixels.
    if (course_.probesHit(nh, fromCx, y) || ((nh & 1) && std::abs(y - fromRow) >= 4)) {
      c.end = StepEnd::Dead;
      return;
    }
    c.row = y;
    c.end = StepEnd::Alive;
  };
  // The keys one after the other, each with its own change (no loop over a
  // switch).
  if (keys & 1u << kNone) child(kNone, h, sl, mo);
  if (keys & 1u << kRight) child(kRight, h == 7 ? 0 : h + 1, sl, mo);
  if (keys & 1u << kLeft) child(kLeft, h == 0 ? 7 : h - 1, sl, mo);
  if (keys & 1u << kUp) child(kUp, h, std::min(3, sl + 1), mo);
  if (keys & 1u << kDown) child(kDown, h, std::max(0, sl - 1), mo);
  if (keys & 1u << kSpace) child(kSpace, h, sl, 1 - mo);
}

}  // namespace marevol
