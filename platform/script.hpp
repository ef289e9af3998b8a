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

#include "platform/backend.hpp"
#include "platform/printable.hpp"

namespace marevol {

class ScriptError : public std::runtime_error {
 public:
  ScriptError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + printableText(message)), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

struct Script {
  std::map<std::uint64_t, std::vector<KeyDown>> frameKeys;
  std::vector<std::vector<KeyDown>> waits;
  std::map<std::uint64_t, std::vector<TimeOfDay>> clocks;
};

// Throws ScriptError naming the line of the first malformed line.
Script parseScript(std::string_view text);

// Text of one key in script notation ("Right", "a", "Space", ...).
std::string keyName(const KeyDown& key);
// A clock reading in script notation: seconds since midnight with two decimals.
std::string clockText(const TimeOfDay& t);

// Writes a script line by line (used by recording).
std::string formatKeys(const std::vector<KeyDown>& keys);

}  // namespace marevol
