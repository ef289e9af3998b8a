// The file of an F12 screenshot: in the current directory, on Windows in the
// user's Pictures folder.
#pragma once

#include <cstdio>
#include <string>

namespace marevol::sdl {

// Creates a new file "<stem>-YYYYMMDD-HHMMSS.png" (with "-2", "-3", ... added
// when that name is taken) in the folder above without replacing any
// file. Returns the open file and sets `name`, or nullptr with the reason in
// `name`.
std::FILE* createScreenshotFile(const std::string& stem, std::string& name);

}  // namespace marevol::sdl
