// The running game: the one RaceState, the presentation service, the open
// course file, and what the frame loop hands to the trace. The loop that runs
// it is flow/run_game.hpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "machine/service.hpp"
#include "program/run_log.hpp"
#include "state/course_file.hpp"
#include "state/race_state.hpp"

namespace marevol {

// Where control goes next. Crash, course completion, end of game, Esc and the
// F10 answer never return into the step that ran them: the step hands back one
// of these and the game loop acts on it, so the call stack stays flat however
// long the game runs.
enum class Transfer {
  Run,         // run frames on the current course (from the frame's first step)
  Crash,       // crashReset
  Complete,    // completeCourse
  NextCourse,  // load the next course, read the command-line number, run frames
  GameOver,    // "SPIELENDE"
  Victory,     // "SIEG"
  Quit,        // Esc, or a run limit: the program ends with status 0
};

// How a race frame was left.
enum class FrameEnd { Next, Crash, Complete, Esc };

// What one frame observed beyond RaceState, for the trace.
struct FrameRecord {
  float clock = 0;          // the reading at the frame's reseed
  bool windTurned = false;  // windShift is meaningful only then
  bool probesRan = false;
};

struct Game {
  explicit Game(Service& service) : svc(service) {}
  Service& svc;
  RaceState st;
  CourseFile courseFile;
  FrameRecord frame;
  // The course file opened when no name was typed after F10.
  std::string defaultCourseFile = kDefaultCourseFile;
  int coursesLoaded = 0;                    // number of the course being played (1-based)
  std::optional<std::uint64_t> frameLimit;  // stop after this race frame
  // The first load reads this many courses in a row and plays the last one, so
  // the courses before it are passed as if they had been won (1: play them all).
  int startCourse = 1;
  // The run ended because memory ran out (its report is "Out of memory").
  bool outOfMemory = false;
  // When set, told of every course loaded, every race frame's end and the
  // end of the game (for --verify and the best times); the game never reads it.
  RunLog* runLog = nullptr;
};

}  // namespace marevol
