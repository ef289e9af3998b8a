#include "platform/recording_backend.hpp"

#include <string>
#include <utility>

#include "platform/script.hpp"

namespace marevol {

namespace {

// Collects the keys a backend hands over.
class CollectingSink : public KeySink {
 public:
  void keyDown(const KeyDown& key) override { keys.push_back(key); }
  std::vector<KeyDown> keys;
};

}  // namespace

RecordingBackend::RecordingBackend(Backend& inner, std::ostream& out, const std::optional<CourseIdentity>& course)
    : inner_(inner), out_(out) {
  writeHeader(course);
}

RecordingBackend::RecordingBackend(std::unique_ptr<Backend> inner, std::ostream& out,
                                   const std::optional<CourseIdentity>& course)
    : owned_(std::move(inner)), inner_(*owned_), out_(out) {
  writeHeader(course);
}

void RecordingBackend::writeHeader(const std::optional<CourseIdentity>& course) {
  writeLine(kRecordingHeader);
  if (course) writeLine(courseIdentityLine(*course));
}

RecordingBackend::~RecordingBackend() {
  // Nothing may escape a destructor; a failing stream reports itself.
  try {
    finish();
  } catch (...) {
  }
}

void RecordingBackend::flush() {
  writeClock();
  out_.flush();
}

void RecordingBackend::finish() {
  if (finished_) return;
  finished_ = true;
  writeClock();
  // Where the session ended: a replay that should stop at the same point
  // can be given --frames with this number.
  writeLine(kRecordingEnd + std::to_string(frame_));
  out_.flush();
}

bool RecordingBackend::outputsFinished() { return inner_.outputsFinished(); }

void RecordingBackend::writeLine(const std::string& line) { out_ << line << '\n'; }

void RecordingBackend::writeClock() {
  if (readings_.empty()) return;
  std::string line = "clock " + std::to_string(frame_);
  for (const TimeOfDay& t : readings_) line += " " + clockText(t);
  readings_.clear();
  writeLine(line);
}

void RecordingBackend::present(const Screen& screen) { inner_.present(screen); }

void RecordingBackend::beginFrame(std::uint64_t frame) {
  writeClock();
  frame_ = frame;
  frameDelivered_ = false;
  inner_.beginFrame(frame);
}

void RecordingBackend::busyWait(std::uint64_t passes) { inner_.busyWait(passes); }

void RecordingBackend::deliverKeys(KeySink& sink) {
  // A frame reads the clock before its key poll: its line is complete here.
  writeClock();
  CollectingSink got;
  inner_.deliverKeys(got);
  held_.insert(held_.end(), got.keys.begin(), got.keys.end());
  // A replay hands over a frame's keys at its first delivery only.
  if (frame_ == 0 || frameDelivered_) return;
  frameDelivered_ = true;
  if (held_.empty()) return;
  std::vector<KeyDown> keys;
  keys.swap(held_);
  writeLine("frame " + std::to_string(frame_) + " " + formatKeys(keys));
  for (const KeyDown& key : keys) sink.keyDown(key);
}

TimeOfDay RecordingBackend::timeOfDay() {
  const TimeOfDay t = inner_.timeOfDay();
  if (frame_ != 0) readings_.push_back(t);
  return t;
}

bool RecordingBackend::waitTicks(std::int64_t ticks, WaitKind kind, KeySink& sink) {
  flush();
  std::vector<KeyDown> keys;
  if (kind == WaitKind::LineInput && !held_.empty()) {
    // The line editor is waiting for exactly these keys.
    keys.swap(held_);
  } else {
    CollectingSink got;
    inner_.waitTicks(ticks, kind, got);
    // The wait ended by a key exactly when keys came during it; held keys go
    // down with them, first, in the order they were typed.
    if (!got.keys.empty()) {
      keys.swap(held_);
      keys.insert(keys.end(), got.keys.begin(), got.keys.end());
    }
  }
  writeLine(keys.empty() ? std::string("wait") : "wait " + formatKeys(keys));
  for (const KeyDown& key : keys) sink.keyDown(key);
  return !keys.empty();
}

void RecordingBackend::playTone(int hz, double seconds) {
  flush();
  inner_.playTone(hz, seconds);
}

void RecordingBackend::bell() { inner_.bell(); }

bool RecordingBackend::echoText() const { return inner_.echoText(); }

}  // namespace marevol
