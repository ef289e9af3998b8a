// The desktop's Pictures folder, where a player started from the desktop's
// menu looks for the pictures they saved: on Windows the user's Pictures
// folder; elsewhere the folder that `xdg-user-dir PICTURES` names, read
// from the same file (user-dirs.dirs in the user's settings folder).
#pragma once

#include <string>

namespace marevol::os {

// The folder that the text of a user-dirs.dirs file gives `key` (such as
// "XDG_PICTURES_DIR"): its lines read KEY="$HOME/Folder" or KEY="/path".
// `home` when the text does not name it, as xdg-user-dir does.
std::string userDirFromText(const std::string& text, const std::string& key, const std::string& home);

// The Pictures folder without a trailing separator; "" when the system names
// none (no home folder).
std::string desktopPicturesFolder();

}  // namespace marevol::os
