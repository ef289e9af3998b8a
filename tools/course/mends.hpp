// The mechanical mends of a course file: faults whose repair leaves no
// doubt about what the designer meant. Each is one step on the file's bytes,
// applied in this order because a later one needs the file read right:
//   "lf-line-end"   every LF-only line end becomes CR LF;
//   "blank-at-end"  blanks and empty lines after the file's last number
//                   become one CR LF (the next load would read them as a
//                   number 0 and stop with "Input past end of file");
//   "no-terminator" a -1 ends a last course that the end of the file ended.
// Bytes after a Ctrl-Z are kept as they are.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/course/course_check.hpp"

namespace marevol {

inline const std::vector<std::string> kMendKinds = {"lf-line-end", "blank-at-end", "no-terminator"};

struct MendStep {
  std::string kind;         // one of kMendKinds
  std::string bytes;        // the file after the step
  std::string description;  // what was changed, for the designer
};

// The step of `kind` for a file of these bytes that the checker reported as
// `report`; nothing when that fault is not there (or cannot be mended).
std::optional<MendStep> mendStep(const std::string& kind, std::string_view bytes, const CourseFileReport& report);

}  // namespace marevol
