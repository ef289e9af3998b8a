/*
 * Picks the place for screenshots and creates their files. The prefix from screenshotFolder is
 * joined to the stem as it stands, so the menu folder's prefix already ends in a separator. A
 * folder that could not be made surfaces only in createScreenshotFile, whose `name` then carries
 * the message.
 */
#include "platform/sdl/screenshot_file.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "os/os_file.hpp"
#include "os/os_time.hpp"
#include "os/user_dirs.hpp"

namespace marevol::sdl {

ScreenshotFolder screenshotFolder(bool fromMenu) {
  if (!fromMenu) return ScreenshotFolder{os::picturesFolder(), ""};
  const std::string pictures = os::desktopPicturesFolder();
  if (pictures.empty()) return ScreenshotFolder{"", ""};
#if defined(_WIN32)
  const char separator = '\\';
  const char* home = std::getenv("USERPROFILE");
#else
  const char separator = '/';
  const char* home = std::getenv("HOME");
#endif
  const std::string folder = pictures + separator + "marevol";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);  // a failure shows when the file is created
  // The title names the folder from the home folder on, where it lies there.
  std::string shown = folder;
  const std::string h = home != nullptr ? home : "";
  // Matching with the separator keeps /home/annex whole when home is /home/ann, while
  // /home/ann/Pictures/marevol becomes ~/Pictures/marevol.
  if (!h.empty() && h != "/" && shown.rfind(h + separator, 0) == 0) shown = "~" + shown.substr(h.size());
  return ScreenshotFolder{folder + separator, shown};
}

std::FILE* createScreenshotFile(const std::string& folder, const std::string& stem, std::string& name) {
  const std::time_t now = std::time(nullptr);
  const std::tm local = os::localTime(now);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  // The first try has no suffix, later ones run from -2 to -999 under the same stamp.
  for (int n = 1; n < 1000; ++n) {
    name = folder + stem + "-" + stamp + (n > 1 ? "-" + std::to_string(n) : std::string()) + ".png";
    if (std::FILE* f = os::createNewFile(name)) return f;
    // Only a taken name is worth another number; other errors end the search.
    if (errno != EEXIST) {
      name.append(": ").append(std::strerror(errno));
      return nullptr;
    }
  }
  name += ": no free file name";
  return nullptr;
}

}  // namespace marevol::sdl
