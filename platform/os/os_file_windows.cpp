// File calls on Windows.

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdint>

#include "platform/os/os_file.hpp"

namespace marevol::os {

namespace {

// Translates a Windows error code so that OpenedFile::error holds an errno value here as well;
// codes not listed become EIO.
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

OpenedFile openRegularFile(const std::string& path) {
  OpenedFile result;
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
  // On success the descriptor takes over the handle, so CloseHandle is right only when this call
  // fails; later, closing the descriptor or the stream closes the handle too.
  const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    result.error = errno;
    CloseHandle(h);
    return result;
  }
  result.file = ::_fdopen(fd, "rb");
  if (result.file == nullptr) {
    result.error = errno;
    ::_close(fd);
  }
  return result;
}

std::FILE* createNewFile(const std::string& path) {
  // _O_EXCL refuses an existing name instead of emptying that file, and _O_BINARY keeps newlines
  // from being translated.
  const int fd = ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                         _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* f = ::_fdopen(fd, "wb");
  if (f == nullptr) {
    // Closing and deleting can change errno, so the reason for the failure is kept across them.
    const int err = errno;
    ::_close(fd);
    ::_unlink(path.c_str());
    errno = err;
  }
  return f;
}

std::size_t fileNameStart(const std::string& path) {
  // Either slash counts, whichever comes last: "C:\a\b.dat" gives 5.
  const std::size_t separator = path.find_last_of("/\\");
  if (separator != std::string::npos) return separator + 1;
  // "C:name" names a file in the current directory of drive C.
  if (path.size() >= 2 && path[1] == ':') return 2;
  return 0;
}

bool isDeviceName(const std::string& path) {
  std::string stem = path.substr(fileNameStart(path));
  // The cut is at the first dot, so "nul.tar.gz" leaves "nul"; without a dot, find returns npos
  // and the whole name stays.
  stem = stem.substr(0, stem.find('.'));
  while (!stem.empty() && (stem.back() == ' ')) stem.pop_back();  // "nul .dat" too
  // toupper is undefined for negative values, which a plain char above 127 can be, hence the cast
  // to unsigned char.
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  // The length test keeps out "COM10", and the digit range keeps out "COM0".
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

std::string executablePath() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return "";
    // A result shorter than the buffer is complete, and n leaves out the terminating null. A path
    // that did not fit returns the buffer size instead, so the loop doubles the buffer and asks
    // again.
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    // Doubling from 260 passes this limit at 33280; if even that is too short, the path counts as
    // unknown.
    if (path.size() >= 32768) return "";
    path.resize(path.size() * 2);
  }
}

std::string picturesFolder() {
  PWSTR wide = nullptr;
  std::string folder;
  if (SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &wide) == S_OK) {
    BOOL lossy = FALSE;
    // This first call only measures. The count includes the terminating null, so n > 1 means a
    // name that is not empty; lossy is set when a character has no equivalent in the code page.
    const int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, &lossy);
    if (n > 1 && !lossy) {
      folder.resize(static_cast<std::size_t>(n));
      WideCharToMultiByte(CP_ACP, 0, wide, -1, folder.data(), n, nullptr, &lossy);
      // Drops the null that the conversion wrote inside the string.
      folder.resize(static_cast<std::size_t>(n - 1));
      if (lossy) folder.clear();
    }
  }
  // The buffer must be released whether or not the call succeeded; a null pointer is allowed here.
  CoTaskMemFree(wide);
  // The converted name is tried on the file system, so a folder that is missing or is not a
  // directory also gives "".
  DWORD attributes = folder.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return "";
  return folder + "\\";
}

}  // namespace marevol::os
