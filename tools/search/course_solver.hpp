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

// The search limits of solve: boats within 3 pixels of scroll, 3 fifths of
// speed and 150 units of fuel of each other count as one, and the lines found
// are the same in every build (the browser's too).
inline SearchLimits solverLimits() {
  SearchLimits limits;
  limits.grain = MergeGrain{3, 3, 150};
  limits.madeOrder = true;
  return limits;
}

struct SolveOptions {
  int tries = 20;
  std::uint64_t seed = 1;
  std::size_t jobs = 1;  // wind histories searched at once
  // Tried in turn until one finds a line. With the solver's coarser grain a
  // beam of 500 wins most histories, and a history that none wins is given up
  // after the widest.
  std::vector<std::size_t> beams = {500, 2000, 8000, 20000};
  SearchLimits limits = solverLimits();
};

struct TryResult {
  int number = 0;  // the wind history, 1-based
  TimeOfDay clockStart;
  bool won = false;
  std::uint64_t frames = 0;  // to the completion, crashes included
  int crashes = 0;
  SearchProgress stuck;  // not won: how far the best line got
  // Won: the narrowest room along the line, in rows the boat could have been
  // higher or lower at once with all six probes still on water, and the
  // course x where it is that narrow (first to last).
  int room = -1;
  long roomFrom = 0, roomTo = 0;
  std::string replay;  // won: the replay script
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
  // The won history whose line has the most room (null when none was won).
  const TryResult* roomiest() const;
  // The share of the histories won, 0..1.
  double share() const;
  // "easy", "moderate", "hard" or "very hard" from the room and the share;
  // "" when no history was won.
  std::string grade() const;
  // The failed history whose best line came closest to the finish.
  const TryResult* closestFailure() const;
};

// The obstacles of a course as the loader leaves them in a RaceState.
struct CourseObstacle {
  float x1, y1, x2, y2, colour;
};

// A race state holding just the course: its obstacles (as many as the
// state's arrays take) and its length.
RaceState courseRaceState(const std::vector<CourseObstacle>& obstacles, float length);

// The room of a line: for each boat of `path`, the rows it could move up
// and down with the probes of its heading clear; the least of them.
void lineRoom(const CourseModel& model, const std::vector<Boat>& path, int& room, long& from, long& to);

// Solves course `course` (1-based) of the course file at `file`, whose
// obstacles and length the checker read.
CourseSolution solveCourse(const std::string& file, int course, const std::vector<CourseObstacle>& obstacles,
                           float length, const SolveOptions& options, const std::string& replayComment);

}  // namespace marevol
