// Square-wave sound through SDL audio: the tones and the bell of a
// ToneSchedule, rendered on the device's own thread.
// Without an audio device every call does nothing; the caller keeps the time.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/sdl/tone_schedule.hpp"

namespace marevol::sdl {

class ToneOutput {
 public:
  // Opens the default audio device; stays silent when that fails (reason()
  // then says why, in one line; the sound system's own messages are held
  // back while the device is opened).
  ToneOutput();
  ~ToneOutput();
  ToneOutput(const ToneOutput&) = delete;
  ToneOutput& operator=(const ToneOutput&) = delete;

  bool active() const { return device_ != 0; }
  const std::string& reason() const { return reason_; }

  // Queues a tone of `hz` (0, negative or above the audible range: silence)
  // for `seconds`, to start when the queued sound before it has ended
  // (ToneSchedule::queueTone).
  void queueTone(int hz, double seconds);
  // Seconds of queued sound the device has not played yet.
  double backlogSeconds();
  // How much queued sound the caller should keep ahead of the device when it
  // sends tones back to back.
  static double keepAheadSeconds();
  // At most how much longer the device holds queued sound back because it
  // has only just started (DeviceWarmup); 0 once it plays.
  double warmupSecondsLeft();
  // Starts the warning beep (880 Hz for 120 ms) when the queued tones have
  // played, mixed over what follows.
  void startBell();
  // Pauses the device while nothing is queued and the bell has ended, so
  // that no sound is computed while the game is silent; the next tone or
  // bell starts it again.
  void pauseWhenIdle();

  // Fills `out` with `count` mono samples; called on the audio thread.
  void render(float* out, int count);

 private:
  void resume();  // with the device locked

  std::uint32_t device_ = 0;
  std::string reason_;
  bool paused_ = false;  // game thread only
  std::chrono::steady_clock::time_point opened_;
  // Owned by the audio thread while the device runs; changed by the game
  // thread only with the device locked.
  ToneSchedule schedule_{48000};
  DeviceWarmup warmup_{48000};
};

}  // namespace marevol::sdl
