// Writing a run of the plan player as a replay script, and playing a replay
// back headless to see what it does.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "machine/backend.hpp"
#include "tools/search/boat_model.hpp"

namespace marevol {

// The script of a run: "wait Shift" for the title, then every clock reading
// and every key of frames 1..lastFrame; with `escAfter`, frame lastFrame + 1
// (its clock readings, then Esc) ends the run. `comment` opens the file; each
// of its lines must start with '#'.
std::string replayScript(const std::string& comment, const std::map<std::uint64_t, std::vector<TimeOfDay>>& clocks,
                         const std::map<std::uint64_t, Action>& keys, std::uint64_t lastFrame, bool escAfter);

// What a headless run did, from its trace.
struct RunSummary {
  int status = 0;
  std::vector<std::uint64_t> completeFrames;  // the frames in which a course was completed
  int crashes = 0;
  bool victory = false;
  std::vector<std::string> loads;  // the trace's load events
};

// The summary of a trace (JSON Lines) of a run that ended with `status`.
RunSummary summariseTrace(const std::string& trace, int status);

// Plays `script` headless on the course file at `courseFile`, starting on
// course `startCourse`.
RunSummary replayRun(const std::string& courseFile, int startCourse, const std::string& script);

}  // namespace marevol
