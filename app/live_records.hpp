// The best times of a game played live in the window: the session is always
// recorded (into memory, and into the --record file when one is given), and
// when a course is finished its run is kept if it beats the best kept for
// that course of that course file, with the recording so far as its proof.
// The window's title says the course's time and whether it is a new best; the
// picture is never touched.
#pragma once

#include <memory>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "machine/backend.hpp"
#include "program/records_store.hpp"
#include "program/run_log.hpp"

namespace marevol {

class RecordingBackend;
struct Game;

// Writes everything to two stream buffers (the second one may be null).
class TeeBuffer final : public std::streambuf {
 public:
  TeeBuffer(std::streambuf& first, std::streambuf* second) : first_(first), second_(second) {}
  void setSecond(std::streambuf* second) { second_ = second; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  std::streambuf& first_;
  std::streambuf* second_;
};

class LiveRecords {
 public:
  // `window` is told each course's time; the best runs go into `folder`.
  LiveRecords(Backend& window, std::string folder);
  // The recording also goes to the --record file's buffer (before anything
  // is recorded).
  void alsoWriteTo(std::streambuf* file) { tee_.setSecond(file); }

  // The stream the session's recorder writes to.
  std::ostream& recordingStream() { return stream_; }
  // From now on the game's finished courses are kept.
  void attach(Game& game, RecordingBackend& recorder);

  // The note for the title: "course 2: 21.0 s (382 frames), a new best".
  static std::string note(const CourseRun& run, const RecordsStore::Kept& kept);

 private:
  void finished(const CourseRun& run);

  Backend& window_;
  std::stringbuf memory_;
  TeeBuffer tee_;
  std::ostream stream_;
  RecordsStore store_;
  RunLog log_;
  Game* game_ = nullptr;
  RecordingBackend* recorder_ = nullptr;
};

}  // namespace marevol
