// The file of an F12 screenshot: in the current directory (on Windows in the
// user's Pictures folder), or, for a game started from the desktop's menu, in
// the desktop's Pictures folder under marevol/.
#pragma once

#include <cstdio>
#include <string>

namespace marevol::sdl {

// The folder for the screenshots, as a prefix of their names ("" for the
// current directory), and how the title names it ("" for the current
// directory, "~/Pictures/marevol" and the like otherwise). With `fromMenu`
// the desktop's Pictures folder with marevol/ in it, which is created when
// missing; the current directory when the desktop names no Pictures folder.
struct ScreenshotFolder {
  std::string prefix;
  std::string shown;
};
ScreenshotFolder screenshotFolder(bool fromMenu);

// Creates a new file "<stem>-YYYYMMDD-HHMMSS.png" (with "-2", "-3", ... added
// when that name is taken) in `folder` (a prefix of the name) without
// replacing any file. Returns the open file and sets `name`, or nullptr with
// the reason in `name`.
std::FILE* createScreenshotFile(const std::string& folder, const std::string& stem, std::string& name);

}  // namespace marevol::sdl
