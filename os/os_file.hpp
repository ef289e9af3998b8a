// The few file calls that differ between POSIX systems and Windows. Program
// code reaches the file system only through these and the C and C++ libraries.
// Descriptors are those of the C library (read, write, close work on them);
// on Windows they are always in binary mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace marevol::os {

// An existing file opened for reading, or why it was not: `error` is the
// errno value of the failed open, `notRegular` is set for anything but a
// regular file (a directory, a named pipe, a device).
struct OpenedFile {
  std::FILE* file = nullptr;
  int error = 0;
  bool notRegular = false;
};
struct OpenedDescriptor {
  int fd = -1;
  int error = 0;
  bool notRegular = false;
  std::uint64_t size = 0;  // of the opened file
};

// Opens `path` for binary reading when it is a regular file. Never blocks on a
// named pipe or a device; the file is not inherited by child processes.
OpenedDescriptor openRegularDescriptor(const std::string& path);
OpenedFile openRegularFile(const std::string& path);

// Reads up to `n` bytes at `offset` (the descriptor's own position may move),
// again when a signal cuts the read short; the count, 0 at the end, or -1 with
// errno set.
long long readAt(int fd, void* data, std::size_t n, std::uint64_t offset);

// Creates or truncates `path` for writing; -1 with errno set when it cannot.
// Not inherited by child processes.
int createOutputDescriptor(const std::string& path);

// Creates `path` for writing when no file of that name exists (with the
// permission bits `mode` less the umask where the system has them); -1 or
// nullptr with errno set (EEXIST when the name is taken) otherwise. Not
// inherited by child processes.
int createNewDescriptor(const std::string& path, unsigned mode);
std::FILE* createNewFile(const std::string& path);

// Writes up to `n` bytes, again when a signal cuts the write short; the count
// written, or -1 with errno set.
long long writeSome(int fd, const void* data, std::size_t n);

// Closes a descriptor; 0, or -1 with errno set (a close cut short by a signal
// counts as done: the descriptor is gone either way).
int closeDescriptor(int fd);

// Whether the descriptor is open on a regular file.
bool isRegularDescriptor(int fd);

// Gives the file the permission bits `mode` where the system has them.
void setMode(int fd, unsigned mode);

// Cuts the file to `size` bytes; 0, or -1 with errno set.
int truncateTo(int fd, std::uint64_t size);

// Writes the file's data through to the disk; 0, or -1 with errno set.
int syncToDisk(int fd);

// Renames `from` to `to`, replacing a file `to` in one step; 0, or -1 with
// errno set.
int renameReplacing(const std::string& from, const std::string& to);

// The absolute path of an existing file or folder with every link, "." and
// ".." resolved; "" when it cannot be resolved.
std::string realPath(const std::string& path);

// What the symbolic link `path` (its last part) points to, as written in the
// link; "" when `path` is not a symbolic link (always on Windows).
std::string linkText(const std::string& path);

// The longest file name the folder `dir` ("" for the current one) takes;
// 255 when the system does not say.
std::size_t nameLimit(const std::string& dir);

// Whether two existing paths name the same file; nullopt when either does not
// exist (or cannot be looked at).
std::optional<bool> sameExistingFile(const std::string& a, const std::string& b);

// A new temporary file for reading and writing that goes away when closed.
std::FILE* anonymousTempFile();

// Where the last component of `path` starts: after the last '/', and on
// Windows also after the last '\' or a drive letter's colon ("C:name").
std::size_t fileNameStart(const std::string& path);

// True for a name the system takes as a device rather than a file: on
// Windows CON, PRN, AUX, NUL, COM1..COM9 and LPT1..LPT9 in any case, also with
// an extension ("nul.dat") and in any directory. Never on POSIX systems.
bool isDeviceName(const std::string& path);

// Where the pictures a player saves go, as a prefix of their file names: the
// current directory ("") on POSIX systems; on Windows the user's Pictures
// folder with a trailing backslash ("" when it is unknown or its name cannot
// be written in the system's code page).
std::string picturesFolder();

// The folder of the user's settings files: $XDG_CONFIG_HOME (when absolute)
// or ~/.config on POSIX systems, %APPDATA% on Windows; "" when unknown.
std::string configFolder();

// The folder of the user's own data (the best times): $XDG_DATA_HOME (when
// absolute) or ~/.local/share on POSIX systems, %APPDATA% on Windows; "" when
// unknown.
std::string dataFolder();

// The full path of the running program's file, "" when the system does not
// tell it.
std::string executablePath();

}  // namespace marevol::os
