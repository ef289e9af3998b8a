// A course as the search sees it: its solid pixels in course coordinates, the
// boat's six probe points per heading (placed by the game's own probe
// placement), and the distance to the finish through water the boat fits in.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "machine/screen.hpp"
#include "state/race_rules.hpp"
#include "state/race_state.hpp"
#include "support/probe_offsets.hpp"

namespace marevol {

// Where the water the boat fits in, reached from its start, ends.
struct Passage {
  bool startFree = true;  // the bow-up boat fits at its start
  bool reachesFinish = true;
  long furthestX = 0;             // course x of the furthest reachable cell
  int topRow = 0, bottomRow = 0;  // rows of the reachable cells at that x
};

struct CourseModel {
  int width = 0;
  float length = 0;
  std::vector<std::uint8_t> solid;  // width x 200, row by row
  support::ProbeOffsets probes{};
  // Distance to the finish in pixels, on cells of kCell x kCell pixels; cells
  // where no heading fits, or from which the finish is out of reach, have
  // kUnreachable. When the finish is out of reach from the start, the cells
  // reached from the start have their distance to the furthest of them
  // instead, so that a search still heads as far as the water goes.
  static constexpr int kCell = 2;
  static constexpr float kUnreachable = 1e9f;
  int cellsX = 0, cellsY = 0;
  std::vector<float> distance;
  std::vector<std::uint8_t> open;  // some heading's six probes are all free there
  Passage passage;

  bool solidAt(long cx, long y) const {
    if (y < 0 || y >= kScreenHeight) return true;
    if (cx < 0 || cx >= width) return false;
    return solid[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(cx)] != 0;
  }
  // The probes of `heading` around the boat whose course x is cx (anchor y).
  bool probesHit(int heading, long cx, long y) const {
    if (heading >= 0 && heading < 8 && cx >= 0 && cx < width && y >= 0 && y < kScreenHeight && !hits.empty()) {
      const auto x = static_cast<std::size_t>(cx);
      const std::size_t word = (static_cast<std::size_t>(y) * static_cast<std::size_t>(hitWords) + x / 64) * 8 +
                               static_cast<std::size_t>(heading);
      return (hits[word] >> (x % 64) & 1) != 0;
    }
    return probesHitSlowly(heading, cx, y);
  }
  bool probesHitSlowly(int heading, long cx, long y) const {
    for (const auto& [ox, oy] : probes[static_cast<std::size_t>(heading)])
      if (solidAt(cx + ox, y + oy)) return true;
    return false;
  }
  // probesHit for every heading, course x 0 .. width - 1 and y 0 .. 199, one
  // bit each: one look instead of six in the search. Row by row, 64 pixels
  // at a time (hitWords per row), the eight headings' words side by side, so
  // that the keys of one boat mostly look into one cache line.
  int hitWords = 0;
  std::vector<std::uint64_t> hits;
  float distanceAt(long cx, long y) const {
    const long i = std::clamp<long>(cx / kCell, 0, cellsX - 1);
    const long j = std::clamp<long>(y / kCell, 0, cellsY - 1);
    if (cx < 0) return distance[static_cast<std::size_t>(j * cellsX)] - static_cast<float>(cx);
    return distance[static_cast<std::size_t>(j * cellsX + i)];
  }
};

// The model of the course loaded in `st` (its obstacle table and length).
CourseModel buildCourseModel(const RaceState& st);

// The models built so far, by obstacle table and length: the players of one
// course's wind histories build its model once. May be asked from several
// threads at once.
class CourseModels {
 public:
  std::shared_ptr<const CourseModel> of(const RaceState& st);

 private:
  struct Built {
    float length, count;
    std::array<float, kArraySize + 1> x1, y1, x2, y2, colour;
    std::shared_ptr<const CourseModel> model;
  };
  std::mutex mutex_;
  std::vector<Built> built_;
};

}  // namespace marevol
