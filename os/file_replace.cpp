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

std::string writeTarget(const std::string& path) {
  std::string target = path;
  // As many links as the system itself follows.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
      // A device or a pipe is written as named (/dev/stdout is a link to
      // what is no path).
      if (!S_ISREG(st.st_mode)) return target;
      const std::string real = os::realPath(target);
      return real.empty() ? target : real;
    }
    // A link to a file that does not exist yet: followed by hand.
    const std::string text = os::linkText(target);
    if (text.empty()) break;
    target = text[0] == '/' ? text : target.substr(0, os::fileNameStart(target)).append(text);
  }
  return target;
}

int createTemporaryBeside(const std::string& target, unsigned mode, std::string& temp) {
  const std::size_t baseStart = os::fileNameStart(target);
  const std::string dir = target.substr(0, baseStart);
  const std::string base = target.substr(baseStart);
  const std::size_t limit = os::nameLimit(dir);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string suffix = ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    const std::size_t room = limit > suffix.size() + 1 ? limit - suffix.size() - 1 : 0;
    temp.assign(dir).append(".").append(base, 0, room).append(suffix);
    const int fd = os::createNewDescriptor(temp, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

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
  // Through a symbolic link (also one to a file not there yet): the file it
  // names is the one written.
  target = writeTarget(path);
  std::string temp;
  const int fd = createTemporaryBeside(target, exists ? 0600 : 0666, temp);
  if (fd < 0) return errno == EEXIST ? "no free name for a temporary file" : reasonOf(errno);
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
