// One frame of the boat as the search sees it: the key of the frame, the
// game's own sailing step, and the probes against the course model.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "state/race_state.hpp"
#include "tools/search/course_model.hpp"
#include "tools/search/wind_forecast.hpp"

namespace marevol {

// At most one key per frame.
enum Action : std::uint8_t { kNone, kRight, kLeft, kUp, kDown, kSpace, kActions };
// The script key of each action (kNone: no key).
inline constexpr const char* kActionKey[kActions] = {nullptr, "Right", "Left", "Up", "Down", "Space"};

// The part of RaceState that the keys and the sailing step change.
struct Boat {
  float scroll, boatY, speed, heading, sail, motorOn, fuel;
};

bool sameBoat(const Boat& a, const Boat& b);

// floor(v) as a whole number, for v well inside the range of long.
inline long floorToLong(float v) {
  const auto t = static_cast<long>(v);
  return static_cast<float>(t) > v ? t - 1 : t;
}
// lround(speed * 5).
inline std::int32_t speedInFifths(float speed) {
  const float v = speed * 5;
  if (!(std::fabs(v) < 8388608.0f)) return static_cast<std::int32_t>(std::lround(v));
  // Below 2^23, v - trunc(v) is exact.
  const auto t = static_cast<std::int32_t>(v);
  const float rest = v - static_cast<float>(t);
  return rest >= 0.5f ? t + 1 : rest <= -0.5f ? t - 1 : t;
}

// The game's scroll after a move, floor(scroll + dx), and its finish test,
// scroll + 355 >= length, in long double.
float scrollAfter(float scroll, float dx);
bool finishedAt(float scroll, float length);
Boat boatOf(const RaceState& st);

enum class StepEnd { Alive, Dead, Finished };

class BoatModel {
 public:
  explicit BoatModel(const CourseModel& course) : course_(course) {}

  // One frame in the order of the game's frame: fuel check, fuel burn, the key,
  // the sailing step, the probes against the course as drawn for the previous
  // scroll (and a fast diagonal boat meeting its own hull).
  StepEnd step(const Boat& from, Action a, const Wind& w, Boat& to) {
    long y = 0;
    return step(from, a, w, to, y);
  }
  // The same, with the whole row of the boat after the move (floor of its y)
  // in `row` when it is alive.
  StepEnd step(const Boat& from, Action a, const Wind& w, Boat& to, long& row);

  // What the sailing step makes of the speed, and the move it gives, for a
  // boat of this heading, sail, motor and speed in this wind. The position
  // does not enter into them; `step` applies the move to the position as the
  // sailing step does (whole pixels of scroll, the finish test, y unrounded).
  struct Motion {
    float speed, dx, dy;
  };
  Motion motion(float heading, float sail, float motorOn, float speed, const Wind& w) {
    return cachedMotion(heading, sail, motorOn, speed, w).motion;
  }

  // The boat after a frame with key a, as `step` gives it; with the whole row
  // (floor of y) and the speed in fifths (lround(speed * 5)) when alive.
  struct Child {
    Boat boat;
    long row;
    std::int32_t speedFifths;
    StepEnd end;
  };
  // `step` for every key a whose bit (1 << a) is in `keys` at once (each
  // child as step(from, a, w) gives it), sharing what the keys have in
  // common; the other children are left as they are.
  static constexpr unsigned kEveryKey = (1u << kActions) - 1;
  void children(const Boat& from, const Wind& w, std::array<Child, kActions>& out, unsigned keys = kEveryKey);

  const CourseModel& course() const { return course_; }

 private:
  // A motion with what `step` needs of it: floor(dx), whether dx is zero or
  // at least 2^-20 (see `step`), and the speed in fifths.
  struct Move {
    Motion motion;
    float dxWhole;
    bool dxPlain;
    std::int32_t speedFifths;
  };
  const Move& cachedMotion(float heading, float sail, float motorOn, float speed, const Wind& w);
  Move computeMotion(float heading, float sail, float motorOn, float speed, const Wind& w);

  const CourseModel& course_;
  RaceState scratch_;
  // The motions of one wind, by heading, sail, motor and speed (in steps of
  // 0.2, checked against the exact speed). Speeds that the easing rounds
  // differently share a step: each step keeps the last kWays of them.
  static constexpr std::size_t kSpeedSlots = 128;
  static constexpr std::size_t kWays = 4;
  struct Slot {
    float speedIn = 0;
    std::uint32_t generation = 0;
    Move move{};
  };
  std::vector<Slot> cache_ = std::vector<Slot>(8 * 4 * 2 * kSpeedSlots * kWays);
  std::array<std::uint8_t, 8 * 4 * 2 * kSpeedSlots> nextWay_{};
  Move uncached_{};
  Wind cachedWind_{-1, -1};
  std::uint32_t generation_ = 0;
};

inline const BoatModel::Move& BoatModel::cachedMotion(float heading, float sail, float motorOn, float speed,
                                                      const Wind& w) {
  if (w.dir != cachedWind_.dir || w.strength != cachedWind_.strength) {
    cachedWind_ = w;
    if (++generation_ == 0) {
      std::fill(cache_.begin(), cache_.end(), Slot{});
      generation_ = 1;
    }
  }
  // Only whole headings and sails, a motor off or on, and speeds of 0 and
  // more have a place; the exact speed is compared.
  if (!(heading >= 0 && heading <= 7 && sail >= 0 && sail <= 3 && (motorOn == 0 || motorOn == 1) && speed >= 0 &&
        speed < static_cast<float>(kSpeedSlots) / 5.0f - 1.0f)) {
    uncached_ = computeMotion(heading, sail, motorOn, speed, w);
    return uncached_;
  }
  const auto h = static_cast<std::size_t>(heading), s = static_cast<std::size_t>(sail);
  if (static_cast<float>(h) != heading || static_cast<float>(s) != sail) {
    uncached_ = computeMotion(heading, sail, motorOn, speed, w);
    return uncached_;
  }
  const auto speedSlot = static_cast<std::size_t>(speed * 5.0f + 0.5f);  // NOLINT(bugprone-incorrect-roundings)
  const std::size_t set = ((h * 4 + s) * 2 + static_cast<std::size_t>(motorOn)) * kSpeedSlots + speedSlot;
  Slot* ways = &cache_[set * kWays];
  for (std::size_t k = 0; k < kWays; ++k)
    if (ways[k].generation == generation_ && ways[k].speedIn == speed) return ways[k].move;
  Slot& slot = ways[nextWay_[set]];
  nextWay_[set] = static_cast<std::uint8_t>((nextWay_[set] + 1) % kWays);
  slot = Slot{speed, generation_, computeMotion(heading, sail, motorOn, speed, w)};
  return slot.move;
}

inline StepEnd BoatModel::step(const Boat& from, Action a, const Wind& w, Boat& to, long& row) {
  // The game computes in long double and stores floats. Where float
  // arithmetic gives the same float it is used instead (the x87 unit is many
  // times slower): a sum or difference of two floats, rounded to long double
  // and then to float, is the float sum rounded once, since long double
  // carries more than 2 x 24 + 2 bits.
  to = from;
  if (to.fuel <= 0) {
    to.motorOn = 0;
    to.fuel = 0;
  }
  if (to.motorOn == 1) to.fuel = to.fuel - 1.0f;
  switch (a) {
    case kRight: to.heading = to.heading + 1 > 7 ? 0 : to.heading + 1; break;
    case kLeft: to.heading = to.heading - 1 < 0 ? 7 : to.heading - 1; break;
    case kUp: to.sail = std::min(3.0f, to.sail + 1); break;
    case kDown: to.sail = std::max(0.0f, to.sail - 1); break;
    case kSpace: to.motorOn = to.motorOn == 0 ? 1.0f : 0.0f; break;
    default: break;
  }
  const Move& m = cachedMotion(to.heading, to.sail, to.motorOn, to.speed, w);
  to.speed = m.motion.speed;
  // The rest of the sailing step: scroll by the whole pixels of the move, the
  // finish test, then the unrounded vertical move. A whole scroll below 2^16
  // plus a move of 2^-20 or more (or none) is exact in long double (60 bits
  // at most), so its floor is the scroll plus floor(dx); otherwise the game's
  // own arithmetic.
  if (m.dxPlain && to.scroll > -65536.0f && to.scroll < 65536.0f &&
      static_cast<float>(static_cast<std::int32_t>(to.scroll)) == to.scroll)
    to.scroll = to.scroll + m.dxWhole;
  else
    to.scroll = scrollAfter(to.scroll, m.motion.dx);
  // (A whole scroll below 2^24 plus 355 is exact in double as in long double.)
  if (std::fabs(to.scroll) < 16777216.0f
          ? static_cast<double>(to.scroll) + kFinishReach >= static_cast<double>(course_.length)
          : finishedAt(to.scroll, course_.length))
    return StepEnd::Finished;
  to.boatY = to.boatY + m.motion.dy;
  const long y = floorToLong(to.boatY);
  const int h = static_cast<int>(to.heading);
  if (course_.probesHit(h, static_cast<long>(from.scroll) + kBoatStartX, y)) return StepEnd::Dead;
  // A fast boat on a diagonal can meet its own hull, drawn before the move.
  if ((h & 1) && std::abs(y - floorToLong(from.boatY)) >= 4) return StepEnd::Dead;
  row = y;
  return StepEnd::Alive;
}
}  // namespace marevol
