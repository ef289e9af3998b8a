#include "platform/headless/headless_backend.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "machine/fatal.hpp"
#include "os/stop_signals.hpp"

namespace marevol {

namespace {

constexpr std::uint64_t kNsPerHundredth = 10'000'000;
constexpr std::uint64_t kHundredthsPerDay = 8'640'000;
constexpr std::uint64_t kNsPerDay = kNsPerHundredth * kHundredthsPerDay;

// A start time of day in nanoseconds after midnight; fields out of range are
// carried (and the whole wrapped into one day) rather than refused.
std::uint64_t startNanoseconds(const TimeOfDay& t) {
  std::int64_t hundredths =
      ((static_cast<std::int64_t>(t.hours) * 60 + t.minutes) * 60 + t.seconds) * 100 + t.hundredths;
  const auto day = static_cast<std::int64_t>(kHundredthsPerDay);
  hundredths %= day;
  if (hundredths < 0) hundredths += day;
  return static_cast<std::uint64_t>(hundredths) * kNsPerHundredth;
}

}  // namespace

HeadlessBackend::HeadlessBackend(Script script, HeadlessOptions options)
    : HeadlessBackend(std::make_unique<ScriptInMemory>(std::move(script)), options) {}

HeadlessBackend::HeadlessBackend(std::unique_ptr<ScriptSource> script, HeadlessOptions options)
    : script_(std::move(script)), options_(options), startNs_(startNanoseconds(options.start)) {}

void HeadlessBackend::checkStop() {
  if (stopRequested()) throw ProgramEnd{0};
}

void HeadlessBackend::present(const Screen&) { checkStop(); }

void HeadlessBackend::beginFrame(std::uint64_t frame) {
  checkStop();
  elapsedNs_ += kTickNs;
  frame_ = frame;
  clockIndex_ = 0;
  frameKeysDelivered_ = false;
  script_->frameEvents(frame, frameKeys_, frameClocks_);
}

void HeadlessBackend::busyWait(std::uint64_t passes) { busyPasses_ += passes; }

void HeadlessBackend::deliverKeys(KeySink& sink) {
  checkStop();
  if (frameKeysDelivered_) return;
  frameKeysDelivered_ = true;
  for (const KeyDown& key : frameKeys_) sink.keyDown(key);
}

TimeOfDay HeadlessBackend::timeOfDay() {
  if (clockIndex_ < frameClocks_.size()) return frameClocks_[clockIndex_++];
  return TimeOfDay::fromHundredths(static_cast<std::int64_t>(((startNs_ + elapsedNs_) % kNsPerDay) / kNsPerHundredth));
}

bool HeadlessBackend::waitTicks(std::int64_t ticks, WaitKind kind, KeySink& sink) {
  checkStop();
  if (script_->nextWait(waitKeys_)) {
    ++nextWait_;
    const std::vector<KeyDown>& keys = waitKeys_;
    if (!keys.empty()) {
      // The first key ends the wait one tick after it began; the rest of the
      // line goes down at the same moment.
      elapsedNs_ += kTickNs;
      for (const KeyDown& key : keys) sink.keyDown(key);
      return true;
    }
    // An empty line: no key during this wait.
  }
  if (kind == WaitKind::Timed && ticks >= 0) {
    elapsedNs_ += static_cast<std::uint64_t>(ticks) * kTickNs;
    return false;
  }
  if (kind == WaitKind::LineInput) {
    std::fputs("headless: the input script ended at a line prompt\n", stderr);
    throw ProgramEnd{0};
  }
  // A wait for a key press (or a timed wait without limit) with no key left
  // in the script goes on as if a key had been pressed.
  elapsedNs_ += kTickNs;
  sink.keyDown(KeyDown::modifier());
  return true;
}

void HeadlessBackend::playTone(int hz, double seconds) {
  checkStop();
  ++toneCount_;
  if (toneListener_) toneListener_(RecordedTone{hz, seconds});
  // The clock advances by the tone's length to the nearest nanosecond; a
  // length that is not a positive finite number takes no time, and a length
  // beyond a day is held at a day.
  if (seconds > 0.0 && std::isfinite(seconds)) {
    const double ns = std::min(std::round(seconds * 1e9), static_cast<double>(kNsPerDay));
    elapsedNs_ += static_cast<std::uint64_t>(ns);
  }
}

void HeadlessBackend::bell() { ++bells_; }

}  // namespace marevol
