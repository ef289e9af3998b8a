// The file calls built the same way on every system from the ones that differ.

#include "os/os_file.hpp"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace marevol::os {

OpenedFile openRegularFile(const std::string& path) {
  const OpenedDescriptor d = openRegularDescriptor(path);
  OpenedFile result{nullptr, d.error, d.notRegular};
  if (d.fd < 0) return result;
  result.file = ::fdopen(d.fd, "rb");
  if (result.file == nullptr) {
    // Saved before close, which may change errno. On success the stream owns the descriptor, and
    // fclose closes both.
    result.error = errno;
    ::close(d.fd);
  }
  return result;
}

std::FILE* createNewFile(const std::string& path) {
  const int fd = createNewDescriptor(path, 0644);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "wb");
  if (f == nullptr) {
    // The two calls below may overwrite errno, so the reason is kept and put back for the caller.
    // Removing the path is right here because this call has just created the file.
    const int err = errno;
    ::close(fd);
    ::unlink(path.c_str());
    errno = err;
  }
  return f;
}

// The count may be less than `n`, so a caller with more to write must call again with the rest.
long long writeSome(int fd, const void* data, std::size_t n) {
  for (;;) {
    const auto w = ::write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    return static_cast<long long>(w);
  }
}

int closeDescriptor(int fd) {
  if (::close(fd) != 0 && errno != EINTR) return -1;
  return 0;
}

bool isRegularDescriptor(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace marevol::os
