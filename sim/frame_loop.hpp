// The race: frames one after another, each a fixed sequence of steps.
#pragma once

#include "state/game.hpp"

namespace marevol {

// The busy-wait counts in single precision and could never pass 2^24; longer
// waits are cut to this many passes.
inline constexpr std::uint64_t kMaxBusyWaitPasses = 16777216;

// Reads the command-line number into delayCount ("Overflow" beyond single range).
void readDelayCount(Game& game);
// Step 1 of a frame: returns the number of passes made.
std::uint64_t busyWait(RaceState& st);
// One frame, steps 1 to 11.
FrameEnd runFrame(Game& game);
// Frames until one is left through a crash, a finished course or Esc (or the
// run limit); returns Crash, Complete or Quit.
Transfer runFrames(Game& game);

}  // namespace marevol
