#include "platform/sdl/sdl_audio.hpp"

#include <SDL.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace marevol::sdl {

namespace {

constexpr float kToneLevel = 0.22f;
constexpr float kBellLevel = 0.18f;
constexpr double kFadeSeconds = 0.004;  // ramps at both edges of every tone
constexpr double kBellHz = 880.0;
constexpr double kBellSeconds = 0.12;
// A backlog beyond this means the device has fallen behind (or stalled): the
// queue starts afresh rather than play ever later than the game.
constexpr double kMaxBacklogSeconds = 0.5;
// The device takes sound ahead of time, a buffer at a go. A tone that starts
// from silence is queued this much later, so that the device has it in time.
constexpr double kLeadInSeconds = 0.05;
// How much queued sound the caller keeps ahead of the device when it sends
// tones back to back: it waits for the device's own count of played samples
// (not for the clock) until only this much is left, so the tones and
// silences of a melody follow each other to the sample, and the queue does
// not run dry even when the game is held up by a busy machine for a while.
constexpr double kKeepAheadSeconds = 0.15;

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

void callback(void* user, Uint8* stream, int bytes) {
  static_cast<ToneOutput*>(user)->render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
}

// Holds back what the sound system writes to standard error while a device
// is opened (a machine without a sound card gets pages of driver messages);
// the one reason that matters is reported by the caller.
class QuietStandardError {
 public:
  QuietStandardError() {
#ifndef _WIN32
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
    if (null >= 0) ::close(null);
#endif
  }
  ~QuietStandardError() {
#ifndef _WIN32
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, 2);
      ::close(saved_);
    }
#endif
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

ToneOutput::ToneOutput() {
  QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    reason_ = SDL_GetError();
    return;
  }
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  // 2048 samples (43 ms) a buffer: with smaller buffers a sound server on a
  // busy machine (PulseAudio) left gaps of 2.7 ms inside notes.
  want.samples = 2048;
  want.callback = callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (dev == 0) {
    reason_ = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  device_ = dev;
  rate_ = have.freq > 0 ? have.freq : 48000;
  // Silent until the first sound.
  paused_ = true;
}

ToneOutput::~ToneOutput() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double ToneOutput::keepAheadSeconds() { return kKeepAheadSeconds; }

void ToneOutput::resume() {
  if (!paused_) return;
  paused_ = false;
  SDL_PauseAudioDevice(device_, 0);
}

void ToneOutput::queueTone(int hz, double seconds) {
  if (device_ == 0 || !(seconds > 0.0) || !std::isfinite(seconds)) return;
  const double samples = std::round(std::min(seconds, 86400.0) * rate_);
  if (samples < 1.0) return;
  // Above about 20 kHz nothing is heard and the wave would only alias.
  const double f = (hz > 0 && hz <= std::min(20000, rate_ / 2 - 1)) ? static_cast<double>(hz) : 0.0;
  SDL_LockAudioDevice(device_);
  std::int64_t backlog = -position_;
  for (const Segment& s : queue_) backlog += s.samples;
  if (static_cast<double>(backlog) > (kKeepAheadSeconds + kMaxBacklogSeconds) * rate_) {
    queue_.clear();
    position_ = 0;
  }
  if (queue_.empty()) queue_.push_back(Segment{0.0, static_cast<std::int64_t>(kLeadInSeconds * rate_)});
  queue_.push_back(Segment{f, static_cast<std::int64_t>(samples)});
  SDL_UnlockAudioDevice(device_);
  resume();
}

double ToneOutput::backlogSeconds() {
  if (device_ == 0) return 0.0;
  SDL_LockAudioDevice(device_);
  std::int64_t backlog = -position_;
  for (const Segment& s : queue_) backlog += s.samples;
  SDL_UnlockAudioDevice(device_);
  return static_cast<double>(backlog) / rate_;
}

void ToneOutput::pauseWhenIdle() {
  if (device_ == 0 || paused_) return;
  SDL_LockAudioDevice(device_);
  const bool idle = queue_.empty() && bellPosition_ >= bellLength_;
  SDL_UnlockAudioDevice(device_);
  if (!idle) return;
  paused_ = true;
  SDL_PauseAudioDevice(device_, 1);
}

void ToneOutput::startBell() {
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  // The bell sounds when the tones already queued have played: the game
  // rang it after them.
  std::int64_t backlog = -position_;
  for (const Segment& s : queue_) backlog += s.samples;
  bellDelay_ = std::max<std::int64_t>(backlog, 0);
  bellPosition_ = 0;
  bellLength_ = static_cast<std::int64_t>(kBellSeconds * rate_);
  bellPhase_ = 0.0;
  SDL_UnlockAudioDevice(device_);
  resume();
}

void ToneOutput::render(float* out, int count) {
  const auto fade = static_cast<std::int64_t>(kFadeSeconds * rate_);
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

}  // namespace marevol::sdl
