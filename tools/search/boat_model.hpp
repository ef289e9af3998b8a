// One frame of the boat as the search sees it: the key of the frame, the
// game's own sailing step, and the probes against the course model.
#pragma once

#include <array>
#include <cstdint>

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
Boat boatOf(const RaceState& st);

enum class StepEnd { Alive, Dead, Finished };

class BoatModel {
 public:
  explicit BoatModel(const CourseModel& course) : course_(course) {}

  // One frame in the order of the game's frame: fuel check, fuel burn, the key,
  // the sailing step, the probes against the course as drawn for the previous
  // scroll (and a fast diagonal boat meeting its own hull).
  StepEnd step(const Boat& from, Action a, const Wind& w, Boat& to);

  // What the sailing step makes of the speed, and the move it gives, for a
  // boat of this heading, sail, motor and speed in this wind. The position
  // does not enter into them; `step` applies the move to the position as the
  // sailing step does (whole pixels of scroll, the finish test, y unrounded).
  struct Motion {
    float speed, dx, dy;
  };
  Motion motion(float heading, float sail, float motorOn, float speed, const Wind& w);

  const CourseModel& course() const { return course_; }

 private:
  const CourseModel& course_;
  RaceState scratch_;
  // The motions of one wind, by heading, sail, motor and speed (in steps of
  // 0.2, checked against the exact speed).
  static constexpr std::size_t kSpeedSlots = 128;
  struct Slot {
    float speedIn = 0;
    Motion motion{};
    std::uint32_t generation = 0;
  };
  std::array<Slot, 8 * 4 * 2 * kSpeedSlots> cache_{};
  Wind cachedWind_{-1, -1};
  std::uint32_t generation_ = 0;
};

}  // namespace marevol
