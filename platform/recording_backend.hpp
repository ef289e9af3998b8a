// Records a session as an input script (the replay file): wraps the backend
// that really runs it, forwards every call and writes what a replay needs.
//
//   frame N KEYS     the keys handed to the game at the first key delivery of
//                    race frame N
//   wait KEYS        one line per blocking point (waitTicks), with the keys
//                    handed over during it; "wait" alone when none came
//   clock N S...     every clock reading of frame N, in order (written at the
//                    frame's key delivery, which follows its readings, and
//                    before anything that blocks, so that a session cut off
//                    keeps them; a reading after that starts another line)
//
// A script can hand keys to the game only where a replay does: at the first
// key delivery of a race frame and during a wait. Keys that the wrapped
// backend hands over at any other point (a later delivery in the same frame,
// such as the one just before a timed wait, or before the first race frame)
// are held here and passed on at the next point a replay reproduces: the next
// frame's first delivery, or together with the next key that goes down during
// a wait (a line-input wait takes them at once). Held keys never end a wait by
// themselves, as keys already typed before a wait do not end it.
//
// Clock readings before the first race frame cannot be replayed from a script
// and are left out.
//
// The first line is kRecordingHeader; the second, when the course file could be
// read, names it (courseIdentityLine: its size, hash and the start course),
// so that a replay can tell another course file. The last line is
// kRecordingEnd followed by
// the number of the last frame: a reader can so tell a complete recording from
// one that was cut short. The stream is flushed before every blocking point
// (a wait, a tone), so a session that is killed keeps what it recorded; an
// OutputFile underneath also writes its whole lines out every 100 ms.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "machine/backend.hpp"
#include "program/course_identity.hpp"

namespace marevol {

// The first line of every recording.
inline constexpr const char* kRecordingHeader = "# recorded session: replay with --replay FILE";
// The last line of a complete recording starts with this, and the frame number follows.
inline constexpr const char* kRecordingEnd = "# session ended in frame ";

class RecordingBackend : public Backend {
 public:
  RecordingBackend(Backend& inner, std::ostream& out, const std::optional<CourseIdentity>& course = std::nullopt);
  // Owns the backend it wraps.
  RecordingBackend(std::unique_ptr<Backend> inner, std::ostream& out,
                   const std::optional<CourseIdentity>& course = std::nullopt);
  // Calls finish() unless it was called.
  ~RecordingBackend() override;
  RecordingBackend(const RecordingBackend&) = delete;
  RecordingBackend& operator=(const RecordingBackend&) = delete;

  void present(const Screen& screen) override;
  void beginFrame(std::uint64_t frame) override;
  void busyWait(std::uint64_t passes) override;
  void deliverKeys(KeySink& sink) override;
  TimeOfDay timeOfDay() override;
  bool waitTicks(std::int64_t ticks, WaitKind kind, KeySink& sink) override;
  void playTone(int hz, double seconds) override;
  void bell() override;
  bool echoText() const override;

  // Writes the pending clock readings now and flushes the stream.
  void flush();
  // Writes the pending clock readings and the end line, and flushes; once.
  void finish();
  bool outputsFinished() override;

 private:
  void writeHeader(const std::optional<CourseIdentity>& course);
  void writeLine(const std::string& line);
  void writeClock();

  std::unique_ptr<Backend> owned_;
  Backend& inner_;
  std::ostream& out_;
  std::uint64_t frame_ = 0;
  bool frameDelivered_ = false;
  std::vector<KeyDown> held_;
  std::vector<TimeOfDay> readings_;  // clock readings of frame_ not yet written
  bool finished_ = false;
};

}  // namespace marevol
