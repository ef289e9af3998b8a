// The file of an F12 screenshot in the current directory.
#pragma once

#include <cstdio>
#include <string>

namespace marevol::sdl {

// Creates a new file "<stem>-YYYYMMDD-HHMMSS.png" (with "-2", "-3", ... added
// when that name is taken) in the current directory without replacing any
// file. Returns the open file and sets `name`, or nullptr with the reason in
// `name`.
std::FILE* createScreenshotFile(const std::string& stem, std::string& name);

}  // namespace marevol::sdl
