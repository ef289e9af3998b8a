#include "os/file_replace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "os/os_file.hpp"

namespace marevol {

namespace {

std::string reasonOf(int err) { return err != 0 ? std::strerror(err) : "write error"; }

// Flushes, and closes the stream; "" or the reason.
std::string finish(std::FILE* f, bool sync) {
  std::string reason;
  errno = 0;
  if (std::fflush(f) != 0 || std::ferror(f)) reason = reasonOf(errno);
  if (reason.empty() && sync && os::syncToDisk(::fileno(f)) != 0 && errno != EINVAL && errno != EROFS)
    reason = reasonOf(errno);
  errno = 0;
  if (std::fclose(f) != 0 && reason.empty()) reason = reasonOf(errno);
  return reason;
}

std::string writeDirectly(const std::string& path, const FileWriter& write) {
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return reasonOf(errno);
  std::string reason = write(f);
  const std::string closed = finish(f, false);
  return reason.empty() ? closed : reason;
}

}  // namespace

std::string writeBytes(std::FILE* file, const void* data, std::size_t n) {
  errno = 0;
  if (n > 0 && std::fwrite(data, 1, n, file) != n) return reasonOf(errno);
  return {};
}

std::string replaceFile(const std::string& path, const FileWriter& write) {
  if (path.empty()) return std::strerror(ENOENT);
  std::string target = path;
  struct stat st {};
  bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    return writeDirectly(path, write);
  }
  if (exists) {
    // Through a symbolic link: the file it names is the one replaced.
    const std::string real = os::realPath(path);
    if (!real.empty()) target = real;
  }
  const std::size_t baseStart = os::fileNameStart(target);
  const std::string dir = target.substr(0, baseStart);
  const std::string base = target.substr(baseStart);

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = dir + "." + base + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    fd = os::createNewDescriptor(temp, exists ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) return reasonOf(errno);
  }
  if (fd < 0) return "no free name for a temporary file";
  if (exists) os::setMode(fd, st.st_mode & 07777);
  std::FILE* f = ::fdopen(fd, "wb");
  if (f == nullptr) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return reasonOf(err);
  }
  std::string reason = write(f);
  const std::string closed = finish(f, true);
  if (reason.empty()) reason = closed;
  if (reason.empty() && os::renameReplacing(temp, target) != 0) reason = reasonOf(errno);
  if (!reason.empty()) ::unlink(temp.c_str());
  return reason;
}

}  // namespace marevol
