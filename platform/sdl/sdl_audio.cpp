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
  const int rate = have.freq > 0 ? have.freq : 48000;
  schedule_ = ToneSchedule(rate);
  warmup_ = DeviceWarmup(rate);
  opened_ = std::chrono::steady_clock::now();
#ifdef _WIN32
  // Under wine the device's sound server may start the stream late and drop
  // what it is given meanwhile: the device runs silently from the start, so
  // that its pace shows when it plays, and holds sound back until then.
  SDL_PauseAudioDevice(device_, 0);
#else
  // The sound server takes what it is given (it waits while it starts): the
  // device is warm at once, and silent until the first sound.
  warmup_.asked(0, DeviceWarmup::kLongestSeconds);
  paused_ = true;
#endif
}

ToneOutput::~ToneOutput() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double ToneOutput::keepAheadSeconds() { return ToneSchedule::kKeepAheadSeconds; }

void ToneOutput::resume() {
  if (!paused_) return;
  paused_ = false;
  SDL_PauseAudioDevice(device_, 0);
}

void ToneOutput::queueTone(int hz, double seconds) {
  if (device_ == 0 || !(seconds > 0.0) || !std::isfinite(seconds)) return;
  const int rate = schedule_.rate();
  const double samples = std::round(std::min(seconds, 86400.0) * rate);
  if (samples < 1.0) return;
  // Above about 20 kHz nothing is heard and the wave would only alias.
  const double f = (hz > 0 && hz <= std::min(20000, rate / 2 - 1)) ? static_cast<double>(hz) : 0.0;
  SDL_LockAudioDevice(device_);
  schedule_.queueTone(f, static_cast<std::int64_t>(samples));
  SDL_UnlockAudioDevice(device_);
  resume();
}

double ToneOutput::backlogSeconds() {
  if (device_ == 0) return 0.0;
  SDL_LockAudioDevice(device_);
  const std::int64_t backlog = schedule_.backlog();
  SDL_UnlockAudioDevice(device_);
  return static_cast<double>(backlog) / schedule_.rate();
}

double ToneOutput::warmupSecondsLeft() {
  if (device_ == 0) return 0.0;
  SDL_LockAudioDevice(device_);
  const bool warm = warmup_.warm();
  SDL_UnlockAudioDevice(device_);
  if (warm) return 0.0;
  const std::chrono::duration<double> since = std::chrono::steady_clock::now() - opened_;
  return std::max(0.0, DeviceWarmup::kLongestSeconds - since.count());
}

void ToneOutput::pauseWhenIdle() {
  if (device_ == 0 || paused_) return;
  SDL_LockAudioDevice(device_);
  const bool idle = schedule_.idle() && warmup_.warm();
  SDL_UnlockAudioDevice(device_);
  if (!idle) return;
  paused_ = true;
  SDL_PauseAudioDevice(device_, 1);
}

void ToneOutput::startBell() {
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  schedule_.startBell();
  SDL_UnlockAudioDevice(device_);
  resume();
}

void ToneOutput::render(float* out, int count) {
  if (!warmup_.warm()) {
    const std::chrono::duration<double> since = std::chrono::steady_clock::now() - opened_;
    warmup_.asked(count, since.count());
    if (!warmup_.warm()) {
      std::fill(out, out + count, 0.0f);
      return;
    }
  }
  schedule_.render(out, count);
}

}  // namespace marevol::sdl
