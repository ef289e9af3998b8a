#include <cmath>

#include "platform/sdl/sdl_backend_class.hpp"

namespace marevol::sdl {

void SdlBackend::playTone(int hz, double seconds) {
  checkStop();
  drawIfDue(true);
  if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
  seconds = std::min(seconds, 86400.0);
  const auto now = Clock::now();
  if (audio_ && audio_->active()) {
    // The device's own count of played samples keeps the time: the call
    // returns when only a little sound is left queued, so the next tone is
    // queued before the device runs dry and tones follow to the sample.
    audio_->queueTone(hz, seconds);
    // Should the device stall, the clock ends the wait; a device that has
    // only just started holds the sound back a while longer.
    const auto limit = now + toDuration(seconds + 0.5 + audio_->warmupSecondsLeft());
    const double lead = ToneOutput::keepAheadSeconds();
    for (;;) {
      const double ahead = audio_->backlogSeconds() - lead;
      if (ahead <= 0.0 || Clock::now() >= limit) break;
      sleepUntil(std::min(limit, Clock::now() + toDuration(std::min(ahead, 0.02))), nullptr);
    }
    toneEnd_ = Clock::now();
    return;
  }
  // Without a device: tones that follow each other (a melody) are timed back
  // to back from the previous tone's end, so that the calls between them add
  // no time.
  const auto start = (now >= toneEnd_ && now - toneEnd_ < std::chrono::milliseconds(10)) ? toneEnd_ : now;
  toneEnd_ = start + toDuration(seconds);
  sleepUntil(toneEnd_, nullptr);
}

void SdlBackend::bell() {
  checkStop();
  if (audio_) audio_->startBell();
}

}  // namespace marevol::sdl
