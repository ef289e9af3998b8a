#include "platform/sdl/screenshot_file.hpp"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "os/os_file.hpp"
#include "os/os_time.hpp"

namespace marevol::sdl {

std::FILE* createScreenshotFile(const std::string& stem, std::string& name) {
  const std::time_t now = std::time(nullptr);
  const std::tm local = os::localTime(now);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string folder = os::picturesFolder();
  for (int n = 1; n < 1000; ++n) {
    name = folder + stem + "-" + stamp + (n > 1 ? "-" + std::to_string(n) : std::string()) + ".png";
    if (std::FILE* f = os::createNewFile(name)) return f;
    if (errno != EEXIST) {
      name = name + ": " + std::strerror(errno);
      return nullptr;
    }
  }
  name += ": no free file name";
  return nullptr;
}

}  // namespace marevol::sdl
