#include "platform/sdl/tone_schedule.hpp"

#include <algorithm>
#include <cmath>

namespace marevol::sdl {

namespace {

constexpr float kToneLevel = 0.22f;
constexpr float kBellLevel = 0.18f;
constexpr double kFadeSeconds = 0.004;  // ramps at both edges of every tone
constexpr double kBellHz = 880.0;
constexpr double kBellSeconds = 0.12;

// Band-limited step correction of a square wave's edge (polynomial BLEP), so
// that high notes do not alias into a buzz.
double blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double square(double phase, double dt) {
  double v = phase < 0.5 ? 1.0 : -1.0;
  v += blep(phase, dt);
  double shifted = phase + 0.5;
  if (shifted >= 1.0) shifted -= 1.0;
  v -= blep(shifted, dt);
  return v;
}

// 0..1 ramp at both ends of a sound of `length` samples.
double envelope(std::int64_t pos, std::int64_t length, std::int64_t fade) {
  const std::int64_t f = std::max<std::int64_t>(1, std::min(fade, length / 2));
  const std::int64_t edge = std::min(pos, length - 1 - pos);
  if (edge >= f) return 1.0;
  return static_cast<double>(edge + 1) / static_cast<double>(f + 1);
}

}  // namespace

std::int64_t ToneSchedule::samplesOf(double seconds) const {
  return static_cast<std::int64_t>(std::llround(seconds * rate_));
}

std::int64_t ToneSchedule::backlog() const {
  std::int64_t backlog = -position_;
  for (const Segment& s : queue_) backlog += s.samples;
  return backlog;
}

void ToneSchedule::queueTone(double hz, std::int64_t samples) {
  if (samples < 1) return;
  if (backlog() > samplesOf(kKeepAheadSeconds + kMaxBacklogSeconds)) {
    queue_.clear();
    position_ = 0;
  }
  if (queue_.empty()) {
    // A bell that has not sounded yet was rung with this tone: both start
    // together.
    const bool bellWaits = bellLength_ > 0 && bellPosition_ == 0;
    const std::int64_t leadIn = bellWaits ? bellDelay_ : samplesOf(kLeadInSeconds);
    if (leadIn > 0) queue_.push_back(Segment{0.0, leadIn});
  }
  queue_.push_back(Segment{hz, samples});
}

void ToneSchedule::startBell() {
  // The bell sounds when the tones already queued have played: the game rang
  // it after them.
  bellDelay_ = queue_.empty() ? samplesOf(kLeadInSeconds) : std::max<std::int64_t>(backlog(), 0);
  bellPosition_ = 0;
  bellLength_ = samplesOf(kBellSeconds);
  bellPhase_ = 0.0;
}

void ToneSchedule::render(float* out, int count) {
  const std::int64_t fade = samplesOf(kFadeSeconds);
  for (int i = 0; i < count; ++i) {
    double v = 0.0;
    if (!queue_.empty()) {
      const Segment& s = queue_.front();
      if (s.hz > 0.0) {
        const double dt = s.hz / rate_;
        v += kToneLevel * square(phase_, dt) * envelope(position_, s.samples, fade);
        phase_ += dt;
        if (phase_ >= 1.0) phase_ -= 1.0;
      }
      if (++position_ >= s.samples) {
        queue_.pop_front();
        position_ = 0;
        phase_ = 0.0;
      }
    }
    if (bellDelay_ > 0) {
      --bellDelay_;
    } else if (bellPosition_ < bellLength_) {
      const double dt = kBellHz / rate_;
      v += kBellLevel * square(bellPhase_, dt) * envelope(bellPosition_, bellLength_, fade);
      bellPhase_ += dt;
      if (bellPhase_ >= 1.0) bellPhase_ -= 1.0;
      ++bellPosition_;
    }
    out[i] = static_cast<float>(v);
  }
}

void DeviceWarmup::asked(std::int64_t samples, double seconds) {
  if (warm_) return;
  total_ += samples;
  if (seconds >= kLongestSeconds) {
    warm_ = true;
    return;
  }
  // The oldest ask kept is the latest one at least a window back.
  while (asks_.size() > 1 && asks_[1].seconds <= seconds - kWindowSeconds) asks_.pop_front();
  if (!asks_.empty() && asks_.front().seconds <= seconds - kWindowSeconds) {
    const Ask& from = asks_.front();
    const double played = static_cast<double>(total_ - from.total) / rate_;
    if (played >= kLeastPace * (seconds - from.seconds)) {
      warm_ = true;
      asks_.clear();
      return;
    }
  }
  asks_.push_back(Ask{seconds, total_});
}

}  // namespace marevol::sdl
