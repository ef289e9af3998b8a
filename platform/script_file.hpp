// Script files (--script, --replay) for a run: checked whole before the run
// starts, then read as a stream while it goes on, so that a recording of any
// length needs no more memory than a few lines of it.
//
// - The file must be a regular file that can be read; "-" reads standard input
//   (copied to an unnamed temporary file first). A directory, a device, a pipe
//   or a file that fails while it is read is refused.
// - Every line is checked before the run starts; the first malformed line, or
//   a line longer than kMaxScriptLine bytes, is refused with its number.
// - While the run goes on, two cursors read the file: one takes the frame and
//   clock lines as the frames come, the other the wait lines as the blocking
//   points come. This needs the frame and clock lines in frame order (as every
//   recording has them); a hand-written file with lines out of order is held
//   in memory instead.
// - The file stays open for the run. Should it change under the run so that a
//   line no longer reads, the script ends there (with a note on standard
//   error).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/script_source.hpp"
#include "program/course_identity.hpp"

namespace marevol {

inline constexpr std::size_t kMaxScriptLine = 64 * 1024;

struct ScriptFileInfo {
  bool recording = false;       // the first line is the recording header
  bool complete = false;        // a recording's end line is there
  std::uint64_t lines = 0;      // lines in the file
  std::uint64_t lastFrame = 0;  // the highest frame of a frame or clock line
  bool inOrder = true;          // frame and clock lines by non-decreasing frame
  // A recording's course file (its second line), when it names one.
  std::optional<CourseIdentity> course;
};

// The whole message ("cannot read script PATH: ...", "PATH: line N: ...").
class ScriptFileError : public std::runtime_error {
 public:
  explicit ScriptFileError(const std::string& message) : std::runtime_error(message) {}
};

// Opens and checks `path`; throws ScriptFileError.
std::unique_ptr<ScriptSource> openScriptFile(const std::string& path, ScriptFileInfo& info);

}  // namespace marevol
