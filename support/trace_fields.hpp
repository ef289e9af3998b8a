// Reading fields out of the lines of the game's run trace (JSON Lines).
#pragma once

#include <string>

namespace marevol::support {

// The raw JSON text of a top-level field of one trace line ("" when absent):
// a number, a string with its quotes, null, or a whole array or object.
std::string traceField(const std::string& line, const std::string& key);
// A numeric field; throws std::invalid_argument when it is absent or not a number.
double traceNumber(const std::string& line, const std::string& key);
// True when the line is a frame record ({"frame":N,...}).
bool isTraceFrame(const std::string& line);
// True when the line is the event record of that name ({"event":"crash"}, ...).
bool isTraceEvent(const std::string& line, const std::string& name);

}  // namespace marevol::support
