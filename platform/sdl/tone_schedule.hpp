// The sound's timeline apart from the audio device: tones and silences back
// to back at the exact sample count with the bell mixed on top, rendered a
// buffer at a time; and the judgement of when a freshly opened device plays
// in real time, so that no sound is given to it before.
#pragma once

#include <cstdint>
#include <deque>

namespace marevol::sdl {

class ToneSchedule {
 public:
  explicit ToneSchedule(int rate) : rate_(rate) {}

  int rate() const { return rate_; }

  // Queues a tone of `hz` (0: silence) lasting `samples`, to start when the
  // queued sound before it has ended. A tone that starts from silence starts
  // with a bell that is waiting to sound, or else after a short lead-in (the
  // device takes sound a buffer ahead, so it has the tone in time). A backlog
  // far beyond what the game keeps queued means the device has stalled: the
  // queue then starts afresh rather than play ever later than the game.
  void queueTone(double hz, std::int64_t samples);
  // Starts the bell (880 Hz for 120 ms) when the queued tones have played;
  // from silence, after the same lead-in as a tone, so that a tone queued
  // right after it starts with it, however much the device took between.
  void startBell();
  // Samples queued that have not been rendered yet.
  std::int64_t backlog() const;
  // Nothing queued and the bell over.
  bool idle() const { return queue_.empty() && bellPosition_ >= bellLength_; }

  // Renders the next `count` mono samples.
  void render(float* out, int count);

  // The device takes sound ahead of time, a buffer at a go: a sound that
  // starts from silence is queued this much later, so the device has it in
  // time.
  static constexpr double kLeadInSeconds = 0.05;
  // How much queued sound the game keeps ahead of the device when it sends
  // tones back to back: it waits for the device's own count of played samples
  // (not for the clock) until only this much is left, so the tones and
  // silences of a melody follow each other to the sample, and the queue does
  // not run dry even when the game is held up by a busy machine for a while.
  // Beyond it, this much more backlog means a stall.
  static constexpr double kKeepAheadSeconds = 0.15;
  static constexpr double kMaxBacklogSeconds = 0.5;

 private:
  struct Segment {
    double hz;
    std::int64_t samples;
  };
  std::int64_t samplesOf(double seconds) const;

  int rate_;
  std::deque<Segment> queue_;
  std::int64_t position_ = 0;  // samples of the front segment rendered
  double phase_ = 0.0;
  std::int64_t bellDelay_ = 0;  // samples before the bell starts
  std::int64_t bellPosition_ = 0, bellLength_ = 0;
  double bellPhase_ = 0.0;
};

// A device that has just started may take sound before it really plays: a
// sound server that starts its stream late and meanwhile drops what it was
// given (Windows programs under wine through PulseAudio: the first sound after
// the device was opened was cut or lost). While it does, the device asks for
// samples more slowly than real time. The device counts as warm once it has
// asked for samples at nearly the real-time pace over a while, or after a
// few seconds whatever its pace.
class DeviceWarmup {
 public:
  explicit DeviceWarmup(int rate) : rate_(rate) {}

  // The device asked for `samples` at `seconds` after it was opened.
  void asked(std::int64_t samples, double seconds);
  bool warm() const { return warm_; }
  // At most this long after it was opened, a device is warm.
  static constexpr double kLongestSeconds = 5.0;
  // The pace is judged over this much of the latest time...
  static constexpr double kWindowSeconds = 0.75;
  // ... and must be at least this share of real time.
  static constexpr double kLeastPace = 0.9;

 private:
  struct Ask {
    double seconds;
    std::int64_t total;  // samples asked for up to this ask, with it
  };
  int rate_;
  bool warm_ = false;
  std::int64_t total_ = 0;
  std::deque<Ask> asks_;
};

}  // namespace marevol::sdl
