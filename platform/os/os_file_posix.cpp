// File calls on POSIX systems.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/os/os_file.hpp"

namespace marevol::os {

OpenedFile openRegularFile(const std::string& path) {
  OpenedFile result;
  // Opened without blocking so that a named pipe cannot stall the program;
  // blocking reads again once it is known to be a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  struct stat st {};
  // A failed fstat is reported as notRegular too, with error left at 0.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    result.notRegular = true;
    return result;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // Only O_NONBLOCK is cleared; the other status flags stay as they were read.
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  result.file = ::fdopen(fd, "rb");
  if (result.file == nullptr) {
    // Without a stream the descriptor still belongs to this function; errno is saved before close
    // can change it.
    result.error = errno;
    ::close(fd);
  }
  return result;
}

std::FILE* createNewFile(const std::string& path) {
  // O_EXCL makes the check and the creation one step, so an existing file is never truncated.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "wb");
  if (f == nullptr) {
    // The empty file just created is removed again, or a second try would fail with EEXIST. Both
    // cleanup calls can overwrite errno.
    const int err = errno;
    ::close(fd);
    ::unlink(path.c_str());
    errno = err;
  }
  return f;
}

std::size_t fileNameStart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "a/b.dat" gives 2; a path ending in a slash gives its length, an empty name.
  return slash == std::string::npos ? 0 : slash + 1;
}

bool isDeviceName(const std::string&) { return false; }

std::string picturesFolder() { return ""; }

std::string executablePath() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}

}  // namespace marevol::os
