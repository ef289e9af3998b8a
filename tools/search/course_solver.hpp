// Is a course winnable, and how hard is it? Solving plays one course of a file
// (started directly, as `marevol --start-course K` does) under several wind
// histories, each time with the plan player, and plays every winning run back
// in the game to make sure it completes the course.
//
// A wind history is the clock readings of a run: the headless virtual clock
// started at a time of day drawn from the seed and the history's number, one
// tick (about 55 ms) per frame. The readings decide every wind turn and
// strength change, whatever the boat does, so each history is one weather; the
// search knows it in advance (as far as the readings decide it) and looks for
// a line that wins the course in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/backend.hpp"
#include "tools/search/beam_search.hpp"
#include "tools/search/course_model.hpp"
#include "tools/search/plan_player.hpp"

namespace marevol {

// The start of the clock of wind history n (1, 2, ...) of a seed.
TimeOfDay windHistoryStart(std::uint64_t seed, int n);
// "HH:MM:SS.CC", as marevol --clock-start takes it.
std::string timeOfDayText(const TimeOfDay& t);

struct SolveOptions {
  int tries = 20;
  std::uint64_t seed = 1;
  std::size_t jobs = 1;  // wind histories searched at once
  std::vector<std::size_t> beams = {3000, 8000, 20000};
  SearchLimits limits;
};

struct TryResult {
  int number = 0;  // the wind history, 1-based
  TimeOfDay clockStart;
  bool won = false;
  std::uint64_t frames = 0;  // to the completion, crashes included
  int crashes = 0;
  SearchProgress stuck;  // not won: how far the best line got
  std::string replay;    // won: the replay script
};

struct CourseSolution {
  int course = 0;
  float length = 0;
  Passage passage;  // !startFree or !reachesFinish: no history is tried
  std::vector<TryResult> tries;

  int won() const;
  // The median of the frames of the won histories (the lower middle of an even
  // count); 0 when none was won.
  std::uint64_t medianFrames() const;
  const TryResult* firstWon() const;
  // The failed history whose best line came closest to the finish.
  const TryResult* closestFailure() const;
};

// The obstacles of a course as the loader leaves them in a RaceState.
struct CourseObstacle {
  float x1, y1, x2, y2, colour;
};

// Solves course `course` (1-based) of the course file at `file`, whose
// obstacles and length the checker read.
CourseSolution solveCourse(const std::string& file, int course, const std::vector<CourseObstacle>& obstacles,
                           float length, const SolveOptions& options, const std::string& replayComment);

}  // namespace marevol
