// The headless backend: no window, no audio. A virtual clock that never sleeps,
// key events from a script, every tone and beep recorded, printed text echoed.
//
// Virtual clock: it starts at the given time of day (default 12:00:00.00) and
// counts ticks of 65536/1193180 s (about 54.9 ms). Every race frame advances it
// by one tick when the frame begins; a timed wait advances it by its full ticks,
// or by one tick when a key ends it; a wait for a key press advances it by one
// tick; a tone or silence advances it by its exact length. The time of day read
// by the game is the clock truncated to hundredths (wrapping at midnight).
//
// While a StopSignals object lives, SIGINT, SIGTERM or SIGHUP make the next
// call throw ProgramEnd{0}, as closing a window does.
//
// The backend keeps no list that grows with the run: tones are counted, and
// handed to a listener when one is set.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "machine/backend.hpp"
#include "platform/script.hpp"
#include "platform/script_source.hpp"

namespace marevol {

struct HeadlessOptions {
  TimeOfDay start{12, 0, 0, 0};
  bool echo = true;
};

struct RecordedTone {
  int hz;
  double seconds;
};

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend(Script script, HeadlessOptions options);
  HeadlessBackend(std::unique_ptr<ScriptSource> script, HeadlessOptions options);
  // A copy goes on from the same point of its script.

  void present(const Screen& screen) override;
  void beginFrame(std::uint64_t frame) override;
  void busyWait(std::uint64_t passes) override;
  void deliverKeys(KeySink& sink) override;
  TimeOfDay timeOfDay() override;
  bool waitTicks(std::int64_t ticks, WaitKind kind, KeySink& sink) override;
  void playTone(int hz, double seconds) override;
  void bell() override;
  bool echoText() const override { return options_.echo; }

  // What happened, for tests.
  using ToneListener = std::function<void(const RecordedTone&)>;
  void setToneListener(ToneListener listener) { toneListener_ = std::move(listener); }
  std::uint64_t toneCount() const { return toneCount_; }
  int bells() const { return bells_; }
  std::uint64_t elapsedNanoseconds() const { return elapsedNs_; }
  std::size_t waitsUsed() const { return nextWait_; }
  std::uint64_t busyWaitPasses() const { return busyPasses_; }

  static constexpr std::uint64_t kTickNs = 54925494;  // 65536 / 1193180 s

 private:
  static void checkStop();

  ScriptHandle script_;
  HeadlessOptions options_;
  std::uint64_t startNs_ = 0;
  std::uint64_t elapsedNs_ = 0;
  std::uint64_t frame_ = 0;
  bool frameKeysDelivered_ = false;
  std::vector<KeyDown> frameKeys_;      // the current frame's scripted keys
  std::vector<TimeOfDay> frameClocks_;  // and its scripted clock readings
  std::vector<KeyDown> waitKeys_;
  std::size_t clockIndex_ = 0;  // next scripted clock reading of the current frame
  std::size_t nextWait_ = 0;
  std::uint64_t busyPasses_ = 0;
  ToneListener toneListener_;
  std::uint64_t toneCount_ = 0;
  int bells_ = 0;
};

}  // namespace marevol
