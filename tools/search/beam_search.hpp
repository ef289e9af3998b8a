// The search for a winning line: a beam search over frames, one key (or none)
// per frame, that moves the boat model frame by frame in the forecast wind and
// ranks boats by their distance to the finish through open water.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/search/boat_model.hpp"
#include "tools/search/wind_forecast.hpp"

namespace marevol {

struct SearchLimits {
  std::size_t beam = 3000;     // boats kept per frame
  std::size_t horizon = 6000;  // frames searched at most
  // Give up when the best boat has come no closer to the finish (no further)
  // for this many frames (0: never).
  std::size_t stallFrames = 800;
  // Threads that move the boats of a frame (the plan does not depend on it).
  std::size_t threads = 1;
};

// The boat that came closest to the finish (where the finish is out of reach:
// the one that came furthest).
struct SearchProgress {
  float distance = CourseModel::kUnreachable;  // through open water, pixels
  long courseX = 0;                            // scroll + 300
  long y = 0;
  std::size_t frame = 0;  // frames after the start
};

struct Plan {
  bool finishes = false;
  std::vector<Action> actions;  // one per frame; the last one finishes
  std::vector<Boat> after;      // the boat after each frame
  SearchProgress best;
  std::size_t framesSearched = 0;
};

// Searches from `start` with the wind of `wind` (frame 0 is the next frame).
// Deterministic: the same course, boat, wind and limits give the same plan.
Plan searchPlan(const CourseModel& course, const Boat& start, WindForecast& wind, const SearchLimits& limits);

}  // namespace marevol
