// Rewriting a course file's LF-only line ends as CR LF, the line end the
// game's reader takes as a separator.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace marevol {

struct LineEndFix {
  std::string bytes;        // the rewritten file
  std::size_t changed = 0;  // line ends rewritten
};
// Every line feed that does not follow a carriage return becomes CR LF (a line
// feed directly followed by a carriage return, LF CR, becomes one CR LF).
// Nothing else changes; bytes after a Ctrl-Z are kept as they are.
LineEndFix withCrLfLineEnds(std::string_view bytes);

}  // namespace marevol
