// File calls on POSIX systems.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "os/os_file.hpp"

namespace marevol::os {

OpenedDescriptor openRegularDescriptor(const std::string& path) {
  OpenedDescriptor result;
  // Opened without blocking so that a named pipe cannot stall the program;
  // blocking reads again once it is known to be a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  struct stat st {};
  // `error` stays 0 on this way out, so a caller has to look at `notRegular` as well.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    result.notRegular = true;
    return result;
  }
  // F_SETFL replaces the whole set of status flags, so the present ones are read first and
  // O_NONBLOCK alone is taken out.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  result.fd = fd;
  result.size = static_cast<std::uint64_t>(st.st_size);
  return result;
}

long long readAt(int fd, void* data, std::size_t n, std::uint64_t offset) {
  long long got;
  // pread leaves the descriptor's position alone. Only a read that failed with EINTR is repeated;
  // a short count goes back to the caller as it is.
  do got = ::pread(fd, data, n, static_cast<off_t>(offset));
  while (got < 0 && errno == EINTR);
  return got;
}

int createOutputDescriptor(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

// O_EXCL makes the check and the creation one step, and it also refuses a name taken by a symbolic
// link, even a dangling one. createTemporaryBeside relies on the resulting EEXIST to try its next
// name.
int createNewDescriptor(const std::string& path, unsigned mode) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
}

void setMode(int fd, unsigned mode) {
  // Unlike the mode given to open, fchmod is not reduced by the umask. A failure is dropped, and
  // the file then keeps the mode it was created with.
  const int ignored = ::fchmod(fd, static_cast<mode_t>(mode));
  (void)ignored;
}

int truncateTo(int fd, std::uint64_t size) { return ::ftruncate(fd, static_cast<off_t>(size)); }

int syncToDisk(int fd) { return ::fsync(fd); }

// Both names must be on one file system, or rename fails with EXDEV; replaceFile puts its
// temporary file in the target's folder for this.
int renameReplacing(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()); }

std::string realPath(const std::string& path) {
  // With a null buffer realpath allocates the result, which has to be freed once copied.
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return "";
  std::string out = real;
  std::free(real);
  return out;
}

std::string linkText(const std::string& path) {
  std::string text(4096, '\0');
  const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
  // readlink adds no terminator and cuts long text silently, so a full buffer of 4096 bytes may be
  // incomplete and counts as no link.
  if (n <= 0 || static_cast<std::size_t>(n) >= text.size()) return "";
  text.resize(static_cast<std::size_t>(n));
  return text;
}

std::size_t nameLimit(const std::string& dir) {
  const long limit = ::pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
  // pathconf returns -1 both for an error and for "no limit".
  return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

std::optional<bool> sameExistingFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return std::nullopt;
  // Inode numbers are unique only within one device, so both must agree.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::FILE* anonymousTempFile() { return std::tmpfile(); }

std::size_t fileNameStart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "a/b.dat" gives 2, "b.dat" gives 0, and "a/" gives 2, the path's length, so the name is empty.
  return slash == std::string::npos ? 0 : slash + 1;
}

bool isDeviceName(const std::string&) { return false; }

std::string picturesFolder() { return ""; }

std::string configFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return config;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config";
  return "";
}

std::string dataFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return data;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/share";
  return "";
}

std::string executablePath() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Where /proc is not there, the link can't be read and the result is "".
  return ec ? std::string() : self.string();
}

}  // namespace marevol::os
