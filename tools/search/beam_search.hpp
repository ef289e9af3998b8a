// The search for a winning line: a beam search over frames, one key (or none)
// per frame, that moves the boat model frame by frame in the forecast wind and
// ranks boats by their distance to the finish through open water.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "tools/search/boat_model.hpp"
#include "tools/search/wind_forecast.hpp"

namespace marevol {

// How close two boats must be to count as one for the search (the better
// one stays): the same floor(y), heading, sail and motor, and the same cell
// of these sizes in scroll (pixels), speed (fifths, as rounded) and fuel.
// The finest grain, the default, is the one the committed replays were found
// with; a coarser one keeps fewer near-copies of a boat, so that a beam of a
// given size holds boats in more places and dies out less often.
struct MergeGrain {
  int scroll = 1;
  int speedFifths = 1;
  float fuel = 50;
  bool operator==(const MergeGrain&) const = default;
};

struct SearchLimits {
  std::size_t beam = 3000;  // boats kept per frame
  MergeGrain grain;
  // The boats a frame keeps stay in the order they were made, so that every
  // build (and standard library) finds the same lines. Off: they are in the
  // order nth_element leaves them, with which the committed replays were
  // found.
  bool madeOrder = false;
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

// What searches from the same boat on the same course, under the same
// limits, have in common while their winds agree: every wind history starts
// with the course's first wind and keeps it for tens to hundreds of frames.
// A search keeps its boats at some frames of that stretch; a later search
// whose wind is the same up to one of them starts there, and so finds the
// plan it would have found from the start. Searches of one memo may run on
// several threads at once.
class SearchMemo {
 public:
  // Only searches whose beam is at most `widestBeam` are kept (a kept search
  // costs a few of its frames' boats in memory).
  explicit SearchMemo(std::size_t widestBeam);
  ~SearchMemo();
  SearchMemo(const SearchMemo&) = delete;
  SearchMemo& operator=(const SearchMemo&) = delete;

  struct Entry;  // a kept search

  // The frames that searches took over from kept ones, so far.
  std::size_t framesTakenOver() const { return taken_; }

 private:
  friend Plan searchPlan(const CourseModel&, const Boat&, WindForecast&, const SearchLimits&, SearchMemo*);
  std::size_t widestBeam_;
  std::mutex mutex_;
  std::vector<std::shared_ptr<const Entry>> entries_;
  std::atomic<std::size_t> taken_{0};
};

// Searches from `start` with the wind of `wind` (frame 0 is the next frame).
// Deterministic: the same course, boat, wind and limits give the same plan,
// with or without a memo.
Plan searchPlan(const CourseModel& course, const Boat& start, WindForecast& wind, const SearchLimits& limits,
                SearchMemo* memo = nullptr);

}  // namespace marevol
