// The course file: name checks, opening (with a search that ignores the case
// of the file name), and reading numbers through a fixed buffer. This is the
// only place where the game touches the file system.
#include "state/course_file.hpp"

#include <cerrno>
#include <cstring>
#include <optional>

#include "machine/fatal.hpp"
#include "os/case_search.hpp"
#include "os/os_file.hpp"
#include "program/cp437.hpp"
#include "state/number_reader.hpp"

namespace marevol {

namespace {

constexpr const char* kFileNotFound = "File not found";
constexpr const char* kPathNotFound = "Path not found";
constexpr const char* kBadFileName = "Bad file name";
constexpr const char* kBadFileNameOrNumber = "Bad file name or number";
constexpr const char* kFileAlreadyOpen = "File already open";
constexpr const char* kInputPastEnd = "Input past end of file";
constexpr const char* kOverflow = "Overflow";
constexpr const char* kPermissionDenied = "Permission denied";
constexpr const char* kDeviceIoError = "Device I/O error";

constexpr int kCtrlZ = 26;

// The message for a failed stat or fopen.
[[noreturn]] void failWith(int err) {
  switch (err) {
    case ENOENT: throw FatalError(kFileNotFound);
    case ENOTDIR: throw FatalError(kPathNotFound);
    case EACCES:
    case EPERM: throw FatalError(kPermissionDenied);
    case EISDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL: throw FatalError(kBadFileName);
    case EIO: throw FatalError(kDeviceIoError);
    case ENOMEM: throw FatalError(kOutOfMemory);
    default: throw FatalError(std::strerror(err));
  }
}

bool hasForbiddenCharacter(const std::string& name) {
  for (unsigned char c : name) {
    if (c < 32 || c == 127) return true;
    switch (c) {
      case '*':
      case '?':
      case '<':
      case '>':
      case '|':
      case '"': return true;
      default: break;
    }
  }
  return false;
}

// The path to open for `name`: the name itself when it exists, otherwise the
// entry of its directory whose name differs only in letter case. Throws the
// fatal error when there is none.
bool hasUpperHalf(const std::string& name) {
  for (unsigned char c : name)
    if (c >= 0x80) return true;
  return false;
}

std::string resolveName(const std::string& name) {
  const os::PathStatus self = os::pathStatus(name);
  if (self.error == 0) {
    if (self.directory) throw FatalError(kBadFileName);
    return name;
  }
  if (self.error != ENOENT) failWith(self.error);
  // A name typed in code page 437 ("ü" is one byte) also finds the file whose
  // name the system holds in UTF-8, once the bytes themselves matched nothing.
  std::string utf8 = hasUpperHalf(name) ? cp437ToUtf8(name) : std::string();
  if (!utf8.empty()) {
    const os::PathStatus converted = os::pathStatus(utf8);
    if (converted.error == 0) {
      if (converted.directory) throw FatalError(kBadFileName);
      return utf8;
    }
  }

  const std::size_t baseStart = os::fileNameStart(name);
  const std::string prefix = name.substr(0, baseStart);
  const std::string base = name.substr(baseStart);
  const std::string utf8Base = utf8.empty() ? std::string() : cp437ToUtf8(base);
  const std::string dir = prefix.empty() ? std::string(".") : prefix;

  const os::PathStatus folder = os::pathStatus(dir);
  if (folder.error != 0) {
    if (folder.error == ENOENT || folder.error == ENOTDIR) throw FatalError(kPathNotFound);
    failWith(folder.error);
  }
  if (!folder.directory) throw FatalError(kPathNotFound);
  if (base.empty()) throw FatalError(kPathNotFound);  // cannot happen: "dir/" exists

  // Entries that differ only in case: the first file in byte order wins; a
  // directory of that name counts only when there is no file.
  std::optional<std::string> file, directory;
  for (os::FolderEntry& entry : os::entriesIgnoringCase(prefix, {base, utf8Base})) {
    auto& slot = entry.directory ? directory : file;
    if (!slot || entry.name < *slot) slot = std::move(entry.name);
  }
  if (file) return prefix + *file;
  if (directory) throw FatalError(kBadFileName);
  throw FatalError(kFileNotFound);
}

}  // namespace

CourseFile::~CourseFile() {
  if (file_ != nullptr) std::fclose(file_);
}

std::string CourseFile::locate(const std::string& name) {
  try {
    return resolveName(name);
  } catch (const FatalError&) {
    return name;
  }
}

void CourseFile::open(const std::string& name) {
  if (name.empty()) throw FatalError(kBadFileNameOrNumber);
  if (isOpen()) throw FatalError(kFileAlreadyOpen);
  if (hasForbiddenCharacter(name) || os::isDeviceName(name)) throw FatalError(kBadFileName);

  const std::string path = resolveName(name);
  // The buffer first: memory running out then leaves no file open.
  if (!buffer_) buffer_ = std::make_unique<unsigned char[]>(kCourseBufferSize);
  // Only a regular file is a course file (a pipe, a device such as /dev/zero
  // or a directory could never end or never be read); opening never blocks.
  const os::OpenedFile opened = os::openRegularFile(path);
  if (opened.notRegular) throw FatalError(kBadFileName);
  if (opened.file == nullptr) failWith(opened.error);
  std::FILE* f = opened.file;
  // The stream's own buffer is not needed: all reads go through buffer_.
  std::setvbuf(f, nullptr, _IONBF, 0);

  file_ = f;
  path_ = path;
  bufferLength_ = bufferPos_ = 0;
  offset_ = 0;
  physicalEnd_ = false;
  ctrlZ_ = false;
}

int CourseFile::peekByte() {
  if (ctrlZ_) return -1;
  if (bufferPos_ == bufferLength_) {
    if (physicalEnd_) return -1;
    errno = 0;
    std::size_t n = std::fread(buffer_.get(), 1, kCourseBufferSize, file_);
    if (n == 0) {
      if (std::ferror(file_)) throw FatalError(kDeviceIoError);
      physicalEnd_ = true;
      return -1;
    }
    bufferLength_ = n;
    bufferPos_ = 0;
  }
  const unsigned char b = buffer_[bufferPos_];
  if (b == kCtrlZ) {
    ctrlZ_ = true;  // the end of the file: nothing after it is read
    return -1;
  }
  return b;
}

void CourseFile::skipByte() {
  ++bufferPos_;
  ++offset_;
}

bool CourseFile::atEndOfFile() {
  if (!isOpen()) throw FatalError(kBadFileNameOrNumber);
  return peekByte() < 0;
}

float CourseFile::readCourseNumber() {
  if (!isOpen()) throw FatalError(kBadFileNameOrNumber);

  // The next character other than a zero byte (zero bytes are skipped wherever
  // the reader looks); -1 at the end.
  auto next = [this]() {
    int c = peekByte();
    while (c == 0) {
      skipByte();
      c = peekByte();
    }
    return c;
  };
  auto skipBlanks = [&]() {
    int c = next();
    while (c == ' ') {
      skipByte();
      c = next();
    }
    return c;
  };
  // A CR has been taken: an LF directly after it belongs to the line end.
  auto finishLineEnd = [&]() {
    if (next() == '\n') skipByte();
  };

  if (skipBlanks() < 0) throw FatalError(kInputPastEnd);

  NumberScanner scanner;
  bool afterLineFeed = false;  // the last character was an LF of the text
  for (;;) {
    const int c = next();
    if (c < 0) break;
    skipByte();
    if (c == ',') break;
    if (c == '\r') {
      if (afterLineFeed) {  // LF CR inside a number: the CR is skipped
        afterLineFeed = false;
        continue;
      }
      finishLineEnd();
      break;
    }
    if (c == ' ') {
      // The number ended at a blank: more blanks, then one comma or one line
      // end, are the same separator.
      const int after = skipBlanks();
      if (after == ',') {
        skipByte();
      } else if (after == '\r') {
        skipByte();
        finishLineEnd();
      }
      break;
    }
    afterLineFeed = c == '\n';
    scanner.feed(static_cast<unsigned char>(c));  // LF and tab are ignored there
  }

  const NumberReading reading = scanner.result();
  if (reading.overflow) throw FatalError(kOverflow);
  return reading.value;
}

}  // namespace marevol
