// The geometric count of the pixels a frame paints, and the time plain memset
// rows take to write as many: the floor under a frame's drawing time.
#pragma once

#include <cstdint>
#include <vector>

#include "state/game.hpp"

namespace marevol::bench {

struct PaintCount {
  std::int64_t course = 0, finish = 0, panel = 0, text = 0, wind = 0, boat = 0;
  std::int64_t total() const { return course + finish + panel + text + wind + boat; }
};

// Pixel writes of one frame, from the geometry of what it draws: `before` is
// the state when the frame began, `after` the state when it ended.
PaintCount framePaint(const RaceState& before, const RaceState& after, const FrameRecord& record);
// Pixel writes of drawCourse for a state.
std::int64_t coursePaint(const RaceState& st);

// Time per frame of writing the same numbers of pixels with plain memset rows
// of 640 bytes into a buffer of the screen's size, in nanoseconds (averaged
// over the sequence, repeated for at least `seconds`).
double memsetBoundNs(const std::vector<std::int64_t>& pixelsPerFrame, double seconds);

// Time of one memset of a whole screen-sized buffer (640 x 200 bytes), in
// nanoseconds (averaged over calls repeated for at least `seconds`): the unit
// of the frame's `screen_memsets` counter.
double screenMemsetNs(double seconds);

}  // namespace marevol::bench
