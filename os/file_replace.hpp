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

// Returns "" on success, else the reason (the system's text where it has one).
std::string replaceFile(const std::string& path, const FileWriter& write);

// Writes `n` bytes; "" or the system's reason.
std::string writeBytes(std::FILE* file, const void* data, std::size_t n);

}  // namespace marevol
