#include "platform/web/web_backend.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "machine/fatal.hpp"
#include "platform/web/key_entry.hpp"
#include "platform/web/page.hpp"

namespace marevol {

namespace {

constexpr double kTickMs = 65536.0 / 1193180.0 * 1000.0;
// The longest one wait lets the page run before the program looks again. The
// page ends a wait early when a key arrives, a pause ends or a new session is
// asked for, so a frame's wait is mostly one timer, not one every few ms.
constexpr double kSliceMs = 1000;
// While it runs unpaced, the program lets the page run at least this often.
constexpr double kUnpacedYieldMs = 10;
// Unpaced, the picture is drawn at most this often; the newest frame is drawn
// before anything blocks.
constexpr double kUnpacedRedrawMs = 16;
// Frames lengthened by at least this much by the busy-wait number are named
// to the page, so that a slow game is not taken for a hung one.
constexpr double kSlowFrameSeconds = 1.0;
// Tones that follow each other within this time are played back to back.
constexpr double kBackToBackMs = 10;

constexpr double kForever = std::numeric_limits<double>::infinity();

}  // namespace

WebBackend::WebBackend(const WebOptions& options)
    : options_(options), rgba_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 4, 0) {
  paced_ = options_.fps > 0.0 && std::isfinite(options_.fps);
  if (paced_) framePeriodMs_ = 1000.0 / options_.fps;
  lastYieldMs_ = page::nowMs();
}

void WebBackend::checkStop() {
  if (page::stopRequested()) throw ProgramEnd{0};
}

void WebBackend::takeKeys() {
  for (int entry = page::takeKey(); entry >= 0; entry = page::takeKey()) {
    KeyDown key;
    if (keyFromQueueEntry(entry, key)) keys_.push_back(key);
  }
}

bool WebBackend::handKeys(KeySink& sink) { return handQueuedKeys(keys_, sink); }

bool WebBackend::sleepUntil(double deadlineMs, KeySink* sink, bool pausable) {
  for (bool yielded = false;; yielded = true) {
    takeKeys();
    checkStop();
    if (sink != nullptr && handKeys(*sink)) return true;
    const double now = page::nowMs();
    if (now >= deadlineMs && yielded) return false;
    const double pausedBefore = page::pausedMs();
    page::yieldFor(std::clamp(deadlineMs - now, 0.0, kSliceMs));
    // A timed wait (the title, a crash) stands still while the page is paused.
    if (pausable) deadlineMs += page::pausedMs() - pausedBefore;
    lastYieldMs_ = page::nowMs();
  }
}

void WebBackend::present(const Screen& screen) {
  checkStop();
  const std::uint8_t* px = screen.pixels();
  std::uint8_t colours[16][4];
  for (int c = 0; c < 16; ++c) {
    const Rgb& rgb = kDisplayColours[static_cast<std::size_t>(screen.displayColour(c))];
    colours[c][0] = rgb.r;
    colours[c][1] = rgb.g;
    colours[c][2] = rgb.b;
    colours[c][3] = 0xFF;
  }
  bool changed = colours_ != px;
  std::uint8_t* out = rgba_.data();
  for (int y = 0; y < kScreenHeight; ++y) {
    bool rowChanged = false;
    for (int x = 0; x < kScreenWidth; ++x, ++px, out += 4) {
      const std::uint8_t* v = colours[*px & 15];
      if (out[0] != v[0] || out[1] != v[1] || out[2] != v[2] || out[3] != v[3]) {
        out[0] = v[0];
        out[1] = v[1];
        out[2] = v[2];
        out[3] = v[3];
        rowChanged = true;
      }
    }
    if (!rowChanged) continue;
    changed = true;
    if (firstDirty_ == lastDirty_) firstDirty_ = y;
    firstDirty_ = std::min(firstDirty_, y);
    lastDirty_ = std::max(lastDirty_, y + 1);
  }
  px = screen.pixels();
  colours_ = px;
  if (changed) drawPending_ = true;
  drawIfDue(paced_);
}

void WebBackend::drawIfDue(bool force) {
  if (!drawPending_ || colours_ == nullptr) return;
  const double now = page::nowMs();
  if (!force && now - lastDrawMs_ < kUnpacedRedrawMs) return;
  page::showPicture(rgba_.data(), colours_, firstDirty_, lastDirty_);
  firstDirty_ = lastDirty_ = 0;
  drawPending_ = false;
  lastDrawMs_ = now;
}

void WebBackend::beginFrame(std::uint64_t frame) {
  checkStop();
  page::frameBegins(frame);
  if (!paced_) {
    // Unpaced: as fast as the machine goes, but the page still runs often
    // enough to show the picture and take keys.
    if (page::nowMs() - lastYieldMs_ >= kUnpacedYieldMs) {
      drawIfDue(true);
      page::yieldFor(0);
      lastYieldMs_ = page::nowMs();
      takeKeys();
      checkStop();
    }
    passes_ = 0;
    return;
  }
  const double now = page::nowMs();
  if (!framesStarted_) {
    framesStarted_ = true;
    frameStartMs_ = now;
    page::yieldFor(0);
  } else {
    const double extraSeconds = std::min(static_cast<double>(passes_) * options_.secondsPerPass, 3600.0);
    if (extraSeconds >= kSlowFrameSeconds && !slowTold_) {
      slowTold_ = true;
      page::slowFrames(extraSeconds);
    }
    const double extra = extraSeconds * 1000.0;
    const double deadline = frameStartMs_ + framePeriodMs_ + extra;
    drawIfDue(true);
    sleepUntil(deadline, nullptr);
    // A frame that starts more than a period late (after a wait, a melody or a
    // slow machine) starts a new schedule instead of hurrying to catch up.
    const double started = page::nowMs();
    frameStartMs_ = started - deadline > framePeriodMs_ ? started : deadline;
  }
  passes_ = 0;
}

void WebBackend::busyWait(std::uint64_t passes) {
  checkStop();
  passes_ = passes_ > UINT64_MAX - passes ? UINT64_MAX : passes_ + passes;
}

void WebBackend::deliverKeys(KeySink& sink) {
  checkStop();
  takeKeys();
  handKeys(sink);
}

TimeOfDay WebBackend::timeOfDay() {
  checkStop();
  // The local time of day, advancing in ticks of 65536/1193180 s as the
  // PC's timer clock did, then truncated to hundredths.
  double seconds = page::localMsSinceMidnight() / 1000.0;
  const double tick = kTickMs / 1000.0;
  seconds = std::floor(seconds / tick) * tick;
  auto hundredths = static_cast<long long>(std::floor(seconds * 100.0 + 1e-6));
  hundredths = std::clamp(hundredths, 0LL, 8639999LL);
  return TimeOfDay::fromHundredths(hundredths);
}

bool WebBackend::waitTicks(std::int64_t ticks, WaitKind kind, KeySink& sink) {
  checkStop();
  drawIfDue(true);
  // Keys that arrived since the last delivery count as arriving now.
  takeKeys();
  if (handKeys(sink)) return true;
  if (ticks == 0) return false;
  const double deadline = ticks < 0 ? kForever : page::nowMs() + static_cast<double>(ticks) * kTickMs;
  if (kind != WaitKind::LineInput) return sleepUntil(deadline, &sink, kind == WaitKind::Timed);
  page::lineInput(true);
  const bool ended = sleepUntil(deadline, &sink);
  page::lineInput(false);
  return ended;
}

void WebBackend::playTone(int hz, double seconds) {
  checkStop();
  drawIfDue(true);
  if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
  seconds = std::min(seconds, 86400.0);
  // Tones that follow each other (a melody) are timed back to back from the
  // previous tone's end, so that the calls between them add no time.
  const double now = page::nowMs();
  const bool backToBack = now >= toneEndMs_ && now - toneEndMs_ < kBackToBackMs;
  toneEndMs_ = (backToBack ? toneEndMs_ : now) + seconds * 1000.0;
  page::playTone(hz, seconds, backToBack);
  sleepUntil(toneEndMs_, nullptr);
}

void WebBackend::bell() {
  checkStop();
  page::bell();
}

}  // namespace marevol
