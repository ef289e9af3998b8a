// The few file calls that differ between POSIX systems and Windows. Game code
// reaches the file system only through these and the C and C++ libraries.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace marevol::os {

// An existing file opened for binary reading, or why it was not: `error` is
// the errno value of the failed open, `notRegular` is set for anything but a
// regular file (a directory, a named pipe, a device).
struct OpenedFile {
  std::FILE* file = nullptr;
  int error = 0;
  bool notRegular = false;
};

// Opens `path` for binary reading when it is a regular file. Never blocks on a
// named pipe or a device; the file is not inherited by child processes.
OpenedFile openRegularFile(const std::string& path);

// Creates `path` for binary writing when no file of that name exists; nullptr
// with errno set (EEXIST when the name is taken) otherwise. Not inherited by
// child processes.
std::FILE* createNewFile(const std::string& path);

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

// The full path of the running program's file, "" when the system does not
// tell it.
std::string executablePath();

}  // namespace marevol::os
