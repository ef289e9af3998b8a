/*
 * Searches an ordered list of folders for a bare file name and keeps each path tried, so that a
 * failed search can be told in one line. locateCourseFile stops at the first hit, and the current
 * folder is tested by a looser rule than the others. executablePath supplies the path from which
 * two of the folders are derived, and describeMissingCourseFile turns the list of tried paths into
 * the message.
 */
#include "program/course_file_location.hpp"

#include <filesystem>
#include <system_error>

#include "os/os_file.hpp"

namespace marevol {

namespace fs = std::filesystem;

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

// Any entry of the name in the current folder, in any letter case, whatever
// it is (the course file opener decides what to make of it).
bool currentFolderHas(const std::string& name) {
  std::error_code ec;
  // symlink_status does not follow a link, so a dangling one still counts as an entry. An exact
  // match here spares the folder scan below.
  const fs::file_type type = fs::symlink_status(name, ec).type();
  if (type != fs::file_type::not_found && type != fs::file_type::none) return true;
  fs::directory_iterator it(".", ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec))
    if (sameIgnoringAsciiCase(it->path().filename().string(), name)) return true;
  return false;
}

bool isRegularFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

}  // namespace

CourseFileLocation locateCourseFile(const std::string& name, const std::string& executable,
                                    const std::string& dataDir) {
  CourseFileLocation result;
  result.path = name;
  result.tried.push_back((fs::path(".") / name).string());
  if (currentFolderHas(name)) {
    result.found = true;
    return result;
  }
  std::vector<fs::path> folders;
  if (!executable.empty()) {
    const fs::path dir = fs::path(executable).parent_path();
    folders.push_back(dir);
    folders.push_back(dir / ".." / "share" / "marevol");
  }
  if (!dataDir.empty()) folders.emplace_back(dataDir);
  for (const fs::path& folder : folders) {
    // Normalising works on the text alone: with the executable /usr/bin/x, the second folder
    // /usr/bin/../share/marevol becomes /usr/share/marevol. Folders reached by two routes then
    // give equal text, and the check below skips the repeat.
    const fs::path candidate = (folder / name).lexically_normal();
    const std::string text = candidate.string();
    bool seen = false;
    for (const std::string& t : result.tried) seen = seen || t == text;
    if (seen) continue;
    result.tried.push_back(text);
    if (isRegularFile(candidate)) {
      result.path = text;
      result.found = true;
      return result;
    }
  }
  return result;
}

std::string executablePath(const char* argv0) {
  std::string self = os::executablePath();
  if (!self.empty()) return self;
  std::error_code ec;
  if (argv0 == nullptr) return {};
  const std::string arg = argv0;
  // A name without a slash was found through PATH, so joining it to the current folder would name
  // the wrong file.
  if (arg.find('/') == std::string::npos) return {};
  const fs::path absolute = fs::absolute(arg, ec);
  return ec ? std::string() : absolute.lexically_normal().string();
}

std::string describeMissingCourseFile(const std::string& name, const CourseFileLocation& location) {
  std::string line = "no " + name + " found; looked at: ";
  for (std::size_t i = 0; i < location.tried.size(); ++i) {
    if (i > 0) line += ", ";
    line += location.tried[i];
  }
  return line;
}

}  // namespace marevol
