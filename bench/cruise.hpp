// The benchmarks' cruise autopilot: keys that keep the boat racing on a course
// for a given number of frames, clear of the obstacles and short of the finish.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/keyboard.hpp"

namespace marevol::bench {

// Keys for every race frame of a run, in order (index 0 is frame 1).
struct CruisePlan {
  std::vector<std::vector<KeyDown>> keys;
  int crashes = 0;              // crashes the autopilot could not avoid
  std::uint64_t simulated = 0;  // frames simulated while searching
  bool gameEnded = false;       // the game ended (game over or victory) before the last frame
};

// Steers the boat through the course for `frames` race frames without crashing
// and without finishing: it sails along the course and turns back before the
// finish, moving the boat only straight across (with the wind) or straight up
// and down (with the wind, or the motor while fuel lasts), always with the sail
// fully set, which gives no drift; it waits with the bow up or down. A depth-first search over 8-frame segments,
// simulated on the real game, finds the moves that stay clear.
CruisePlan planCruise(const std::string& courseFileText, std::uint64_t frames);
// The plan as an input script ("wait Shift" for the title, then frame lines).
std::string cruiseScript(const CruisePlan& plan);

}  // namespace marevol::bench
