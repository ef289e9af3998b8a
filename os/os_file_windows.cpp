// File calls on Windows.

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "os/os_file.hpp"

namespace marevol::os {

namespace {

int errnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY: return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    default: return EIO;
  }
}

}  // namespace

OpenedDescriptor openRegularDescriptor(const std::string& path) {
  OpenedDescriptor result;
  // A folder cannot be opened as a file here, and a device name opens the
  // device wherever the name stands.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (isDeviceName(path) || (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)) {
    result.notRegular = true;
    return result;
  }
  // Others may go on reading, writing, renaming and removing the file while
  // it is open, as on POSIX systems (a course designer saves the file while
  // the game runs). The handle is not inherited.
  const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    result.error = errnoOf(GetLastError());
    return result;
  }
  // A device (CON, NUL, COM1, ...) or a pipe opens without blocking, but
  // reading it could; only a file on a disk is kept.
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(h);
    result.notRegular = true;
    return result;
  }
  result.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  result.fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (result.fd < 0) {
    result.error = errno;
    CloseHandle(h);
  }
  return result;
}

long long readAt(int fd, void* data, std::size_t n, std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(LLONG_MAX)) {
    errno = EINVAL;
    return -1;
  }
  if (::_lseeki64(fd, static_cast<long long>(offset), SEEK_SET) < 0) return -1;
  return ::_read(fd, data, static_cast<unsigned>(n < INT_MAX ? n : INT_MAX));
}

int createOutputDescriptor(const std::string& path) {
  return ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

int createNewDescriptor(const std::string& path, unsigned) {
  return ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

// Files have no permission bits here.
void setMode(int, unsigned) {}

int truncateTo(int fd, std::uint64_t size) {
  if (size > static_cast<std::uint64_t>(LLONG_MAX)) {
    errno = EINVAL;
    return -1;
  }
  const errno_t err = ::_chsize_s(fd, static_cast<long long>(size));
  if (err == 0) return 0;
  errno = err;
  return -1;
}

int syncToDisk(int fd) { return ::_commit(fd); }

int renameReplacing(const std::string& from, const std::string& to) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  errno = errnoOf(GetLastError());
  return -1;
}

std::string linkText(const std::string&) { return ""; }

std::size_t nameLimit(const std::string&) { return 255; }

std::string realPath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(path, ec);
  return ec ? std::string() : real.string();
}

std::optional<bool> sameExistingFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  const bool same = std::filesystem::equivalent(a, b, ec);
  if (ec) return std::nullopt;
  return same;
}

std::FILE* anonymousTempFile() {
  // The C library's tmpfile() would create the file in the root folder of the
  // drive, where users may not write; this one is in the user's temporary
  // folder and is removed when its last handle closes.
  char folder[MAX_PATH + 1], name[MAX_PATH + 1];
  const DWORD n = GetTempPathA(sizeof folder, folder);
  if (n == 0 || n > MAX_PATH || GetTempFileNameA(folder, "mar", 0, name) == 0) {
    errno = errnoOf(GetLastError());
    return nullptr;
  }
  const HANDLE h =
      CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = errnoOf(GetLastError());
    DeleteFileA(name);
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(h), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    return nullptr;
  }
  std::FILE* f = ::_fdopen(fd, "w+b");
  if (f == nullptr) ::_close(fd);
  return f;
}

std::size_t fileNameStart(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  if (separator != std::string::npos) return separator + 1;
  // "C:name" names a file in the current directory of drive C.
  if (path.size() >= 2 && path[1] == ':') return 2;
  return 0;
}

bool isDeviceName(const std::string& path) {
  std::string stem = path.substr(fileNameStart(path));
  stem = stem.substr(0, stem.find('.'));
  while (!stem.empty() && (stem.back() == ' ')) stem.pop_back();  // "nul .dat" too
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '1' &&
         stem[3] <= '9';
}

std::string configFolder() {
  const char* appData = std::getenv("APPDATA");
  return appData != nullptr ? appData : "";
}

std::string dataFolder() { return configFolder(); }

std::string executablePath() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return "";
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    if (path.size() >= 32768) return "";
    path.resize(path.size() * 2);
  }
}

std::string picturesFolder() {
  PWSTR wide = nullptr;
  std::string folder;
  if (SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &wide) == S_OK) {
    BOOL lossy = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, &lossy);
    if (n > 1 && !lossy) {
      folder.resize(static_cast<std::size_t>(n));
      WideCharToMultiByte(CP_ACP, 0, wide, -1, folder.data(), n, nullptr, &lossy);
      folder.resize(static_cast<std::size_t>(n - 1));
      if (lossy) folder.clear();
    }
  }
  CoTaskMemFree(wide);
  DWORD attributes = folder.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return "";
  return folder + "\\";
}

}  // namespace marevol::os
