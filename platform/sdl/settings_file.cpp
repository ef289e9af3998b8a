/*
 * Turns settings text into a Settings and back again, and works out where the file belongs.
 * parseSettings starts from the defaults and lets each usable line overwrite one value, so a bad
 * line changes nothing and the last of several lines for one name wins. formatSettings writes the
 * same names, taken from gameKeyName, so its output can be read back. No file is opened here.
 */
#include "platform/sdl/settings_file.hpp"

#include <charconv>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "os/os_file.hpp"
#include "program/printable.hpp"

namespace marevol::sdl {

namespace {

// A new GameKey has to be added here as well as in gameKeyName, or parseSettings reports its lines
// as unknown.
constexpr GameKey kGameKeys[] = {GameKey::SteerLeft, GameKey::SteerRight, GameKey::SailUp,
                                 GameKey::SailDown,  GameKey::Motor,      GameKey::End};

// The carriage return counts as a blank because getline cuts at the line feed only, which leaves
// one on each line of a file with CRLF ends.
std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  const auto b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

bool parseYesNo(const std::string& v, bool& out) {
  // The comma sets out and then returns true. An unknown word leaves out untouched, and case
  // matters: "Yes" is refused.
  if (v == "yes" || v == "true" || v == "on" || v == "1") return out = true, true;
  if (v == "no" || v == "false" || v == "off" || v == "0") return out = false, true;
  return false;
}

}  // namespace

const char* gameKeyName(GameKey key) {
  switch (key) {
    case GameKey::SteerLeft: return "steer-left";
    case GameKey::SteerRight: return "steer-right";
    case GameKey::SailUp: return "sail-up";
    case GameKey::SailDown: return "sail-down";
    case GameKey::Motor: return "motor";
    case GameKey::End: return "end";
  }
  return "";
}

Settings parseSettings(const std::string& text, std::vector<std::string>& problems) {
  Settings s;
  // A byte order mark (some editors write one) is no part of the first name.
  std::istringstream in{std::string(withoutByteOrderMark(text))};
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // The comment goes first, so a value cannot contain #: "motor = # none" gives an empty value,
    // which means no key.
    const auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    line = trim(line);
    if (line.empty()) continue;
    const auto eq = line.find('=');
    const std::string where = "line " + std::to_string(number) + ": ";
    if (eq == std::string::npos) {
      problems.push_back(where + "no \"name = value\"");
      continue;
    }
    // The first = divides the line, so "motor = =" binds the key named "=".
    const std::string name = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
    bool known = false;
    for (GameKey k : kGameKeys) {
      if (name != gameKeyName(k)) continue;
      known = true;
      // The name is stored as written; whether the desktop knows such a key is not checked here.
      for (KeyBinding& b : s.keys)
        if (b.key == k) b.keyName = value;
    }
    for (GameKey k : kGameKeys) {
      if (name != std::string("pad-") + gameKeyName(k)) continue;
      known = true;
      for (ButtonBinding& b : s.buttons)
        if (b.key == k) b.buttonName = value;
    }
    if (known) continue;
    if (name == "scale") {
      int scale = 0;
      // The length and digit tests come first because from_chars alone would take "4x" as 4 and
      // accept "-1". "16" passes, "17" fails the last test, and "007" is too long.
      if (value.size() <= 2 && !value.empty() && value.find_first_not_of("0123456789") == std::string::npos &&
          std::from_chars(value.data(), value.data() + value.size(), scale).ec == std::errc() && scale <= 16)
        s.scale = scale;
      else
        problems.push_back(where + "scale needs a whole number from 0 to 16");
    } else if (name == "fullscreen" || name == "mute") {
      bool v = false;
      if (parseYesNo(value, v))
        (name == "mute" ? s.mute : s.fullscreen) = v;
      else
        problems.push_back(where + name + " needs yes or no");
    } else {
      problems.push_back(std::string(where).append("unknown setting \"").append(name).append("\""));
    }
  }
  return s;
}

std::string formatSettings(const Settings& s) {
  std::string out =
      "# MAREVOL II settings (the game writes this file; edit it freely).\n"
      "# Keys of one's own: a key's name as the desktop gives it (Left, A, Keypad 4,\n"
      "# Left Shift, ...); the game's own keys keep working as well.\n";
  for (const KeyBinding& b : s.keys) out += std::string(gameKeyName(b.key)) + " = " + b.keyName + "\n";
  out +=
      "# Controller buttons of one's own: a, b, x, y, back, guide, start, leftstick,\n"
      "# rightstick, leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright, misc1,\n"
      "# paddle1 to paddle4, touchpad. The left stick steers and sets the sail as well.\n";
  for (const ButtonBinding& b : s.buttons)
    out += "pad-" + std::string(gameKeyName(b.key)) + " = " + b.buttonName + "\n";
  out += "# The window: scale factor (0 = the largest that fits), fullscreen, no sound.\n";
  out += "scale = " + std::to_string(s.scale) + "\n";
  out += std::string("fullscreen = ") + (s.fullscreen ? "yes" : "no") + "\n";
  out += std::string("mute = ") + (s.mute ? "yes" : "no") + "\n";
  return out;
}

std::string settingsPath() {
  const std::string folder = os::configFolder();
  // Without this test the path would become relative and point into the current folder.
  if (folder.empty()) return "";
  return (std::filesystem::path(folder) / "marevol" / "settings.ini").string();
}

}  // namespace marevol::sdl
