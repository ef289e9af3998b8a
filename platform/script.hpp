// Input scripts (also the replay file format). Plain text, one event per line,
// '#' starts a comment:
//   frame N KEY...       keys that go down before the key poll of race frame N
//   wait KEY...          keys for the next blocking point (one line per point)
//   clock N SECONDS...   the clock readings of frame N, in the order taken
// KEY: Right Left Up Down Esc Space Enter Backspace F10 Shift Ctrl Alt, one
// printable character, or a double-quoted string typed one character at a time.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "machine/backend.hpp"
#include "program/printable.hpp"

namespace marevol {

class ScriptError : public std::runtime_error {
 public:
  ScriptError(std::uint64_t line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + printableText(message)), line_(line) {}
  std::uint64_t line() const { return line_; }

 private:
  std::uint64_t line_;
};

struct Script {
  std::map<std::uint64_t, std::vector<KeyDown>> frameKeys;
  std::vector<std::vector<KeyDown>> waits;
  std::map<std::uint64_t, std::vector<TimeOfDay>> clocks;
};

// Throws ScriptError naming the line of the first malformed line.
Script parseScript(std::string_view text);

// One line of a script, parsed.
enum class ScriptLineKind { None, Frame, Wait, Clock };  // None: blank or comment
struct ScriptLine {
  ScriptLineKind kind = ScriptLineKind::None;
  std::uint64_t frame = 0;  // frame and clock lines
  std::vector<KeyDown> keys;
  std::vector<TimeOfDay> clocks;
};
// Parses line `number` (without its LF; a CR at its end is dropped). Throws
// ScriptError when it is malformed.
void parseScriptLine(std::string_view line, std::uint64_t number, ScriptLine& out);
// The kind of a line by its first word alone (None also for a malformed one).
ScriptLineKind scriptLineKind(std::string_view line);
// Adds a parsed line to a script held in memory.
void addScriptLine(Script& script, const ScriptLine& line);

// Text of one key in script notation ("Right", "a", "Space", ...).
std::string keyName(const KeyDown& key);
// A clock reading in script notation: seconds since midnight with two decimals.
std::string clockText(const TimeOfDay& t);

// Writes a script line by line (used by recording).
std::string formatKeys(const std::vector<KeyDown>& keys);

}  // namespace marevol
