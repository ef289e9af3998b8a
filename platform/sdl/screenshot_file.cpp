#include "platform/sdl/screenshot_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace marevol::sdl {

std::FILE* createScreenshotFile(const std::string& stem, std::string& name) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  for (int n = 1; n < 1000; ++n) {
    name = stem + "-" + stamp + (n > 1 ? "-" + std::to_string(n) : std::string()) + ".png";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      std::FILE* f = ::fdopen(fd, "wb");
      if (f == nullptr) {
        name = std::strerror(errno);
        ::close(fd);
      }
      return f;
    }
    if (errno != EEXIST) {
      name = name + ": " + std::strerror(errno);
      return nullptr;
    }
  }
  name = "no free file name";
  return nullptr;
}

}  // namespace marevol::sdl
