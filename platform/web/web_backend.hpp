// The browser backend: the picture goes to the page's canvas, key-downs come
// from the page's key queue, tones go to the page's sound, and the pacing is
// the desktop backend's (one frame per 1/fps seconds, lengthened by the
// busy-wait passes). Every blocking point lets the page run in slices of at
// most 20 ms, and a paced frame always lets it run once, so the page stays
// responsive; unpaced, the page runs at least every 10 ms.
//
// When the page asks for another session (a course to play, a replay to
// watch), the next backend call throws ProgramEnd{0}.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "machine/backend.hpp"

namespace marevol {

struct WebOptions {
  // Frames per second; the default is the 18.2 Hz clock tick. 0: unpaced.
  double fps = 1193180.0 / 65536.0;
  // Time added to a frame for each busy-wait pass (as on the desktop).
  double secondsPerPass = 20e-6;
};

class WebBackend final : public Backend {
 public:
  explicit WebBackend(const WebOptions& options);

  void present(const Screen& screen) override;
  void beginFrame(std::uint64_t frame) override;
  void busyWait(std::uint64_t passes) override;
  void deliverKeys(KeySink& sink) override;
  TimeOfDay timeOfDay() override;
  bool waitTicks(std::int64_t ticks, WaitKind kind, KeySink& sink) override;
  void playTone(int hz, double seconds) override;
  void bell() override;

  // Shows the last presented picture if it is not shown yet (at the end of a
  // session, whose last frames may have been left undrawn when unpaced).
  void showLastPicture() { drawIfDue(true); }

 private:
  void checkStop();
  void takeKeys();
  bool handKeys(KeySink& sink);
  // Lets the page run until `deadlineMs` (page clock); with a sink, returns
  // true as soon as a key-down has been handed to it.
  // With `pausable`, time the page spends paused is added to the deadline.
  bool sleepUntil(double deadlineMs, KeySink* sink, bool pausable = false);
  void drawIfDue(bool force);

  WebOptions options_;
  bool paced_ = true;
  double framePeriodMs_ = 0;
  double frameStartMs_ = 0;
  bool framesStarted_ = false;
  std::uint64_t passes_ = 0;
  double lastYieldMs_ = 0;
  double toneEndMs_ = -1e300;

  std::vector<std::uint8_t> rgba_;  // the last presented picture
  const std::uint8_t* colours_ = nullptr;
  bool drawPending_ = true;
  // The rows changed since the picture was last shown: [firstDirty_, lastDirty_).
  int firstDirty_ = 0;
  int lastDirty_ = 0;
  bool slowTold_ = false;
  double lastDrawMs_ = -1e300;

  std::deque<KeyDown> keys_;
};

}  // namespace marevol
