// Writing a whole file without ever leaving a damaged one: the content goes to
// a new temporary file in the target's folder, which is flushed, synced and
// closed, and only then renamed over the target. On any failure the target is
// exactly as it was and the temporary file is removed.
//
// A target that exists and is not a regular file (a device such as /dev/null
// or /dev/full, a named pipe) is written directly, as a temporary file cannot
// stand in for it. A symbolic link is followed: the file it names is replaced.
// A new file gets the usual permissions (0666 less the umask), a replaced one
// keeps its own.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace marevol {

// Writes the content to the open file; returns "" or the reason it failed.
using FileWriter = std::function<std::string(std::FILE* file)>;

// The file a write to `path` reaches: an existing regular file by its real
// path (every link resolved), a device or pipe as named, and otherwise the
// symbolic links of the last part followed by hand (relative ones from the
// link's folder), also to a file that does not exist yet.
std::string writeTarget(const std::string& path);

// Creates a new file for writing beside `target` (in its folder), named
// ".<target's name>.tmp<pid>-<n>" with the name cut so that the whole fits
// the folder's name limit however long the target's name is: the descriptor
// and the name in `temp`, or -1 with errno set (EEXIST after 100 names taken).
int createTemporaryBeside(const std::string& target, unsigned mode, std::string& temp);

// Returns "" on success, else the reason (the system's text where it has one).
std::string replaceFile(const std::string& path, const FileWriter& write);

// Writes `n` bytes; "" or the system's reason.
std::string writeBytes(std::FILE* file, const void* data, std::size_t n);

}  // namespace marevol
