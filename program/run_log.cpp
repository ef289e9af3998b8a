/*
 * Gathers finished courses: courseLoaded starts a fresh entry, frameEnded fills it and files it on
 * the finishing frame, and ended notes how the run closed. A course left unfinished never reaches
 * courses_.
 */
#include "program/run_log.hpp"

namespace marevol {

const char* runEndName(RunEnd end) {
  switch (end) {
    case RunEnd::Running: return "running";
    case RunEnd::Victory: return "victory";
    case RunEnd::GameOver: return "game over";
    case RunEnd::Esc: return "Esc";
    case RunEnd::Stopped: return "stopped";
    case RunEnd::CutShort: return "cut short";
    case RunEnd::Fatal: return "fatal error";
  }
  return "running";
}

const char* runEndKey(RunEnd end) {
  switch (end) {
    case RunEnd::Running: return "running";
    case RunEnd::Victory: return "victory";
    case RunEnd::GameOver: return "gameover";
    case RunEnd::Esc: return "esc";
    case RunEnd::Stopped: return "stopped";
    case RunEnd::CutShort: return "cutshort";
    case RunEnd::Fatal: return "fatal";
  }
  return "running";
}

void RunLog::courseLoaded(int course) {
  current_ = CourseRun{};
  current_.course = course;
  started_ = false;
}

void RunLog::frameEnded(std::uint64_t frame, bool crashed, bool finished) {
  lastFrame_ = frame;
  // A course finished in its first frame gets the same number twice, and frames() gives 1.
  if (!started_) {
    current_.firstFrame = frame;
    started_ = true;
  }
  if (crashed) current_.livesLost += 1;
  if (!finished) return;
  current_.finishFrame = frame;
  courses_.push_back(current_);
  // The course is already in courses_ when the callback runs.
  if (onFinished) onFinished(current_);
}

void RunLog::ended(RunEnd end) {
  // An Esc told by runFrames is therefore not overwritten by a later end.
  if (end_ == RunEnd::Running) end_ = end;
}

}  // namespace marevol
