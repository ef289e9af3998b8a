// Where the game finds its default course file when it is started from any
// folder: the current folder first (as the game always looked), then the
// folder of the executable, then the installed data folder beside it
// (../share/marevol) and the data folder the build was configured for.
#pragma once

#include <string>
#include <vector>

namespace marevol {

struct CourseFileLocation {
  // The name to open: the bare name (the current folder) or a path found in
  // one of the other folders. When nothing was found it is the bare name, so
  // that the game reports the missing file as it always did.
  std::string path;
  bool found = false;
  // Every path looked at, in order (for the message when nothing was found).
  std::vector<std::string> tried;
};

// Looks for the default course file `name` (a bare file name). The current folder counts when it holds
// any entry of that name in any letter case (also a directory or a broken
// link: opening it then gives the game's own report, as before); the other
// folders only count with a regular file. `executable` is the program's own
// path (empty: unknown), `dataDir` the configured data folder (empty: none).
CourseFileLocation locateCourseFile(const std::string& name, const std::string& executable, const std::string& dataDir);

// The running program's own path: /proc/self/exe where there is one, else
// argv[0] made absolute when it holds a slash; empty when unknown.
std::string executablePath(const char* argv0);

// "no NAME found; looked at: A, B, C" (one line).
std::string describeMissingCourseFile(const std::string& name, const CourseFileLocation& location);

}  // namespace marevol
