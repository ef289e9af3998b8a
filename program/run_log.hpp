// What a run proves: for each course that was finished, the frames from its
// start to its finish and the lives lost on it, and how the run ended. The
// game's loop tells it what happens; it changes nothing of the game.
//
// A course starts with the first race frame after it was loaded and ends with
// the frame that finishes it; crashes on the way count as lives lost, and
// their frames count in the course's time (a crash restarts the course, not
// its clock).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace marevol {

// The frame rate that turns frames into seconds: the PC clock's 18.2 ticks a second.
inline constexpr double kFramesPerSecond = 18.2;

struct CourseRun {
  int course = 0;  // its number in the course file (1-based)
  std::uint64_t firstFrame = 0, finishFrame = 0;
  int livesLost = 0;

  std::uint64_t frames() const { return finishFrame - firstFrame + 1; }
  double seconds() const { return static_cast<double>(frames()) / kFramesPerSecond; }
  // True when this run beats `other`: fewer frames, or as many and fewer lives lost.
  bool beats(const CourseRun& other) const {
    return frames() < other.frames() || (frames() == other.frames() && livesLost < other.livesLost);
  }
};

enum class RunEnd {
  Running,   // not ended yet
  Victory,   // "SIEG"
  GameOver,  // "SPIELENDE"
  Esc,       // Esc in the race
  Stopped,   // the session stopped without an end of the game (window closed, a signal, a frame limit)
  CutShort,  // the recording stops before the session ended
  Fatal,     // the game's fatal report
};

// "victory", "game over", "Esc", "stopped", "cut short", "fatal error", "running".
const char* runEndName(RunEnd end);
// The same as one word for JSON: "victory", "gameover", "esc", "stopped",
// "cutshort", "fatal", "running".
const char* runEndKey(RunEnd end);

class RunLog {
 public:
  // Course `course` was loaded: the next race frame starts it.
  void courseLoaded(int course);
  // Race frame `frame` ended; `crashed` and `finished` say how.
  void frameEnded(std::uint64_t frame, bool crashed, bool finished);
  // The run ended (the first end told counts).
  void ended(RunEnd end);

  const std::vector<CourseRun>& courses() const { return courses_; }
  RunEnd end() const { return end_; }
  std::uint64_t lastFrame() const { return lastFrame_; }

  // Told of every finished course as it is finished.
  std::function<void(const CourseRun&)> onFinished;

 private:
  std::vector<CourseRun> courses_;
  CourseRun current_;
  bool started_ = false;  // the current course has had a frame
  std::uint64_t lastFrame_ = 0;
  RunEnd end_ = RunEnd::Running;
};

}  // namespace marevol
