// The player's settings file: keys and controller buttons of one's own for
// the game's keys, and the window's scale, fullscreen and sound, in $XDG_CONFIG_HOME/marevol/settings.ini
// (or ~/.config/marevol/settings.ini). Plain "name = value" lines; # starts a
// comment. Written with every setting when it does not exist yet (so that a
// player finds it) and again when F11 changes fullscreen.
#pragma once

#include <string>
#include <vector>

namespace marevol::sdl {

// The game keys a player may give keys of their own.
enum class GameKey { SteerLeft, SteerRight, SailUp, SailDown, Motor, End };

struct KeyBinding {
  GameKey key;
  std::string keyName;  // the desktop key's name ("Left", "A", "Keypad 4", ...); "" for none
};

// A controller button for a game key: "pad-motor = a" and so on.
struct ButtonBinding {
  GameKey key;
  std::string buttonName;  // the controller button's name ("a", "dpleft", "leftshoulder", ...); "" for none
};

struct Settings {
  std::vector<KeyBinding> keys = {{GameKey::SteerLeft, "Left"}, {GameKey::SteerRight, "Right"},
                                  {GameKey::SailUp, "Up"},      {GameKey::SailDown, "Down"},
                                  {GameKey::Motor, "Space"},    {GameKey::End, "Escape"}};
  std::vector<ButtonBinding> buttons = {{GameKey::SteerLeft, "dpleft"}, {GameKey::SteerRight, "dpright"},
                                        {GameKey::SailUp, "dpup"},      {GameKey::SailDown, "dpdown"},
                                        {GameKey::Motor, "a"},          {GameKey::End, "start"}};
  int scale = 0;  // 0: the largest that fits
  bool fullscreen = false;
  bool mute = false;
};

// The file's name of a game key ("steer-left", ...); its button is
// "pad-" and that name ("pad-steer-left", ...).
const char* gameKeyName(GameKey key);

// Reads settings text over the defaults. Lines it cannot use are left out,
// each with a one-line reason in `problems` ("line 3: ...").
Settings parseSettings(const std::string& text, std::vector<std::string>& problems);
std::string formatSettings(const Settings& settings);

// The settings file's path: marevol/settings.ini in the user's settings
// folder (os::configFolder); "" when there is none.
std::string settingsPath();

}  // namespace marevol::sdl
