// Square-wave sound through SDL audio: a queue of tones and silences played
// back to back at the exact sample count, and a bell voice mixed on top.
// Without an audio device every call does nothing; the caller keeps the time.
#pragma once

#include <cstdint>
#include <deque>

namespace marevol::sdl {

class ToneOutput {
 public:
  // Opens the default audio device; stays silent when that fails.
  ToneOutput();
  ~ToneOutput();
  ToneOutput(const ToneOutput&) = delete;
  ToneOutput& operator=(const ToneOutput&) = delete;

  bool active() const { return device_ != 0; }

  // Queues a tone of `hz` (0, negative or above the audible range: silence)
  // for `seconds`, to start when the queued sound before it has ended.
  void queueTone(int hz, double seconds);
  // Starts the warning beep (880 Hz for 120 ms), mixed over the tones.
  void startBell();

  // Fills `out` with `count` mono samples; called on the audio thread.
  void render(float* out, int count);

 private:
  struct Segment {
    double hz;
    std::int64_t samples;
  };

  std::uint32_t device_ = 0;
  int rate_ = 48000;
  // Owned by the audio thread while the device runs; changed by the game
  // thread only with the device locked.
  std::deque<Segment> queue_;
  std::int64_t position_ = 0;  // samples of the front segment played
  double phase_ = 0.0;
  std::int64_t bellPosition_ = 0, bellLength_ = 0;
  double bellPhase_ = 0.0;
};

}  // namespace marevol::sdl
