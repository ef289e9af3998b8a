#include "os/user_dirs.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "os/os_file.hpp"

namespace marevol::os {

std::string userDirFromText(const std::string& text, const std::string& key, const std::string& home) {
  std::string found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    if (line.compare(start, key.size() + 2, key + "=\"") != 0) continue;
    const std::size_t open = start + key.size() + 2;
    // The value ends at the first quote that is not escaped; \" and \\ stand
    // for themselves, as the shell reads them.
    std::string value;
    bool closed = false;
    for (std::size_t i = open; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        value += line[++i];
      } else if (line[i] == '"') {
        closed = true;
        break;
      } else {
        value += line[i];
      }
    }
    if (!closed) continue;
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/'))
      found = home + value.substr(5);
    else if (!value.empty() && value[0] == '/')
      found = value;
    // The last line for the key counts, as when the shell reads the file.
  }
  while (found.size() > 1 && found.back() == '/') found.pop_back();
  return found.empty() ? home : found;
}

std::string desktopPicturesFolder() {
#if defined(_WIN32)
  std::string folder = picturesFolder();
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
#else
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return "";
  const std::string config = configFolder();
  std::string text;
  if (!config.empty()) {
    std::ifstream in(config + "/user-dirs.dirs", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  return userDirFromText(text, "XDG_PICTURES_DIR", home);
#endif
}

}  // namespace marevol::os
