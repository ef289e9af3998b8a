// The PC keyboard's own repeat for a held key, independent of the desktop's
// setting: the key that went down last repeats after 500 ms, then about 10.9
// times a second, until it is released or another key goes down.
#pragma once

#include <chrono>
#include <cstdint>

namespace marevol::sdl {

class KeyRepeat {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kDelay = std::chrono::milliseconds(500);
  static constexpr Clock::duration kPeriod = std::chrono::microseconds(91743);  // 1 / 10.9 s
  // Repeats due at once after the program was held up (a blocking call that
  // took no events); the rest of such a backlog is dropped, as a full
  // keyboard buffer would.
  static constexpr int kMaxBurst = 2;

  // Key `id` went down at `now`: it is the held key from now on.
  void press(std::int64_t id, Clock::time_point now) {
    held_ = id;
    holding_ = true;
    next_ = now + kDelay;
  }
  // Key `id` went up: the repeat stops if it was the held key.
  void release(std::int64_t id) {
    if (holding_ && held_ == id) holding_ = false;
  }
  void clear() { holding_ = false; }
  bool holding() const { return holding_; }
  std::int64_t held() const { return held_; }
  // When the next repeat falls due (meaningful while holding()).
  Clock::time_point next() const { return next_; }

  // The number of repeats of the held key that fell due by `now`.
  int due(Clock::time_point now) {
    if (!holding_ || now < next_) return 0;
    const auto behind = (now - next_) / kPeriod + 1;
    next_ += behind * kPeriod;
    return behind > kMaxBurst ? kMaxBurst : static_cast<int>(behind);
  }

 private:
  std::int64_t held_ = 0;
  bool holding_ = false;
  Clock::time_point next_{};
};

}  // namespace marevol::sdl
