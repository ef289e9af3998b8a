/*
 * Runs two backends side by side: script_ supplies the keys and the clock, window_ shows the
 * result. Output calls go to both, script_ first, while keys and times are taken from script_
 * alone. waitTicks joins the two by measuring how far script_'s virtual time moved and then
 * holding the window for that long.
 */
#include "platform/replay_backend.hpp"

#include <chrono>
#include <utility>

namespace marevol {

namespace {

// Takes the keys typed into the window during a replay and drops them.
class DroppingSink : public KeySink {
 public:
  void keyDown(const KeyDown&) override {}
};

}  // namespace

ReplayBackend::ReplayBackend(Backend& window, Script script, TimeOfDay clockStart)
    : window_(window), script_(std::move(script), HeadlessOptions{clockStart, false}) {}

// owned_ is declared before window_, so the pointer has already been moved when *owned_ is bound;
// the parameter itself is empty by then. The pointer must not be null.
ReplayBackend::ReplayBackend(std::unique_ptr<Backend> window, Script script, TimeOfDay clockStart)
    : owned_(std::move(window)), window_(*owned_), script_(std::move(script), HeadlessOptions{clockStart, false}) {}

ReplayBackend::ReplayBackend(std::unique_ptr<Backend> window, std::unique_ptr<ScriptSource> script,
                             TimeOfDay clockStart)
    : owned_(std::move(window)), window_(*owned_), script_(std::move(script), HeadlessOptions{clockStart, false}) {}

void ReplayBackend::present(const Screen& screen) {
  script_.present(screen);
  window_.present(screen);
}

void ReplayBackend::beginFrame(std::uint64_t frame) {
  script_.beginFrame(frame);
  window_.beginFrame(frame);
}

void ReplayBackend::busyWait(std::uint64_t passes) {
  script_.busyWait(passes);
  window_.busyWait(passes);
}

void ReplayBackend::deliverKeys(KeySink& sink) {
  // The window's keys go to a sink of their own, so typed keys never reach the caller's sink.
  DroppingSink typed;
  window_.deliverKeys(typed);
  script_.deliverKeys(sink);
}

TimeOfDay ReplayBackend::timeOfDay() { return script_.timeOfDay(); }

bool ReplayBackend::waitTicks(std::int64_t ticks, WaitKind kind, KeySink& sink) {
  const std::uint64_t before = script_.elapsedNanoseconds();
  const bool ended = script_.waitTicks(ticks, kind, sink);
  waitInWindow(script_.elapsedNanoseconds() - before);
  return ended;
}

void ReplayBackend::waitInWindow(std::uint64_t ns) {
  const auto ticks = static_cast<std::int64_t>(ns / HeadlessBackend::kTickNs);
  if (ticks <= 0) return;
  using Clock = std::chrono::steady_clock;
  // The real deadline is fixed once, so waits that end early cannot add up to a longer one.
  const Clock::time_point deadline = Clock::now() + std::chrono::nanoseconds(ns);
  DroppingSink typed;
  std::int64_t left = ticks;
  // A key typed into the window ends the window's wait early; the replay's
  // wait goes on for the rest of its time.
  while (window_.waitTicks(left, WaitKind::Timed, typed)) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) break;
    const auto rest =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now).count());
    // Rounded up, so that a rest of a single nanosecond still asks for one tick; rounding down
    // would ask for zero ticks before the deadline.
    left = static_cast<std::int64_t>((rest + HeadlessBackend::kTickNs - 1) / HeadlessBackend::kTickNs);
  }
}

void ReplayBackend::playTone(int hz, double seconds) {
  script_.playTone(hz, seconds);
  window_.playTone(hz, seconds);
}

void ReplayBackend::bell() {
  script_.bell();
  window_.bell();
}

bool ReplayBackend::echoText() const { return window_.echoText(); }

bool ReplayBackend::outputsFinished() { return window_.outputsFinished(); }

}  // namespace marevol
