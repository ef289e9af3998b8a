// The mechanical mends of a course file: faults whose repair leaves no
// doubt about what the designer meant. Each is one step from a file to a
// mended copy, applied in this order because a later one needs the file
// read right:
//   "lf-line-end"   every LF-only line end becomes CR LF;
//   "blank-at-end"  blanks and empty lines after the file's last number
//                   become one CR LF (the next load would read them as a
//                   number 0 and stop with "Input past end of file");
//   "no-terminator" a -1 ends a last course that the end of the file ended.
// Bytes after a Ctrl-Z are kept as they are. The files are streamed, so a
// file of any size is mended in little memory.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/course/course_check.hpp"
#include "tools/course/file_bytes.hpp"

namespace marevol {

// Reading the file to mend failed (a device error, a file cut short meanwhile).
struct MendReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline const std::vector<std::string> kMendKinds = {"lf-line-end", "blank-at-end", "no-terminator"};

// The step of `kind` for the file `bytes` that the checker summed up as
// `report`: when that fault is there (and can be mended), writes the mended
// file to `out` and says what was changed; else nothing. Throws
// MendReadError when the file cannot be read, std::runtime_error when `out`
// cannot be written.
std::optional<std::string> mendFile(const std::string& kind, FileBytes& bytes, const CheckSummary& report,
                                    const std::filesystem::path& out);

// LF-only line ends and all line ends of the file before its end (Ctrl-Z).
struct LineEndCount {
  std::size_t lone = 0, all = 0;
};
LineEndCount countLineEnds(FileBytes& bytes);

}  // namespace marevol
