// --verify FILE: replays a recording unpaced, without a window and without
// sound, and says what it proves (each finished course's frames, time and
// lives lost, and how the run ended); --keep adds the courses to the best
// times where they are better. --records lists the best times of a course
// file; --watch-record K finds the recording of one.
#pragma once

#include <optional>
#include <string>

#include "app/program_options.hpp"

namespace marevol {

// The most frames a recording may claim: a day of play at 18.2 frames a second.
inline constexpr std::uint64_t kMaxVerifyFrames = 18'200ULL * 36 * 24 / 10;

// --verify (with --keep, --json); `courseFile` is the course file to verify
// against. Returns the exit status: 0 whole and fitting, 1 cut short, not
// fitting or not a recording that can be proven, 2 a usage error.
int runVerify(const Options& o, const std::string& courseFile);

// --records (with --json); returns the exit status.
int runRecordsList(const Options& o, const std::string& courseFile);

// The recording of the best run of course `course` of the course file, and
// the start course it was made with; throws UsageError when none is kept.
struct WatchedRecord {
  std::string path;
  int startCourse = 1;
  std::uint64_t finishFrame = 0;
};
WatchedRecord findRecord(const std::string& courseFile, int course);

}  // namespace marevol
