// Failures that end the program. A service that meets one throws; the top level
// of the game shows the fatal report and ends with a non-zero status.
#pragma once

#include <stdexcept>
#include <string>

namespace marevol {

inline constexpr const char* kIllegalFunctionCall = "Illegal function call";
inline constexpr const char* kOutOfMemory = "Out of memory";

class FatalError : public std::runtime_error {
 public:
  explicit FatalError(const std::string& message) : std::runtime_error(message) {}
};

// The program is to end at once with the given status: the window was closed,
// a signal arrived, a run limit was reached, or a script ran out at a point that
// needs a key. Not an error of the game.
struct ProgramEnd {
  int status = 0;
};

}  // namespace marevol
