/*
 * Copies the session's recording into memory and, when one is set, a second buffer, and offers
 * finished courses to the store of best times. The run log calls finished, which takes the
 * recording so far as proof and shows the outcome on the window. attach must run first, as the
 * game and recorder pointers start out null.
 */
#include "app/live_records.hpp"

#include <cstdio>
#include <iostream>
#include <vector>

#include "platform/recording_backend.hpp"
#include "program/course_identity.hpp"
#include "state/game.hpp"

namespace marevol {

TeeBuffer::int_type TeeBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const bool first = !traits_type::eq_int_type(first_.sputc(traits_type::to_char_type(c)), traits_type::eof());
  // The second buffer's result is dropped here and in xsputn, so its failure never stops the
  // recording in memory.
  if (second_ != nullptr) second_->sputc(traits_type::to_char_type(c));
  return first ? c : traits_type::eof();
}

std::streamsize TeeBuffer::xsputn(const char* s, std::streamsize n) {
  const std::streamsize got = first_.sputn(s, n);
  if (second_ != nullptr) second_->sputn(s, n);
  return got;
}

int TeeBuffer::sync() {
  const int first = first_.pubsync();
  // Both buffers are flushed even when the first fails, and here either failure counts.
  const int second = second_ != nullptr ? second_->pubsync() : 0;
  return first == 0 && second == 0 ? 0 : -1;
}

// The memory comes first: a failing --record file reports itself through its
// own buffer, and the proofs are still whole.
LiveRecords::LiveRecords(Backend& window, std::string folder)
    : window_(window), tee_(memory_, nullptr), stream_(&tee_), store_(std::move(folder)) {}

void LiveRecords::attach(Game& game, RecordingBackend& recorder) {
  game_ = &game;
  recorder_ = &recorder;
  // The callback holds this and the game gets a pointer to log_, so this object must outlive the
  // game's reporting.
  log_.onFinished = [this](const CourseRun& run) { finished(run); };
  game.runLog = &log_;
}

std::string LiveRecords::note(const CourseRun& run, const RecordsStore::Kept& kept) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f s", run.seconds());
  std::string text =
      "course " + std::to_string(run.course) + ": " + seconds + " (" + std::to_string(run.frames()) + " frames";
  if (run.livesLost > 0)
    text += ", " + std::to_string(run.livesLost) + (run.livesLost == 1 ? " life" : " lives") + " lost";
  text += ")";
  if (kept.kept) return text + (kept.previous ? ", a new best" : ", the first best time");
  // A run that was not kept names the older best; with no older best either, the text ends at the
  // bracket.
  if (kept.previous) {
    std::snprintf(seconds, sizeof seconds, "%.2f s", kept.previous->run.seconds());
    return text + ", best " + seconds;
  }
  return text;
}

void LiveRecords::finished(const CourseRun& run) {
  if (store_.folder().empty()) return;
  // The recording up to this frame, ended here, proves the run.
  recorder_->flush();
  // The end line goes onto a copy, so the recording itself continues; finish frame 382 gives a
  // last line of kRecordingEnd and 382.
  const std::string proof = memory_.str() + kRecordingEnd + std::to_string(run.finishFrame) + "\n";
  const std::optional<CourseIdentity> id = courseIdentityOfFile(game_->courseFile.path(), game_->startCourse);
  if (!id) {
    std::cerr << "marevol: the course file cannot be read again: course " << run.course << "'s time is not kept\n";
    return;
  }
  std::vector<std::string> notes;
  const RecordsStore::Kept kept = store_.keep(id->sha256, run, utcNow(), proof, notes);
  for (const std::string& n : notes) std::cerr << "marevol: " << n << "\n";
  if (!kept.error.empty()) std::cerr << "marevol: " << kept.error << "\n";
  window_.showNote(note(run, kept));
}

}  // namespace marevol
