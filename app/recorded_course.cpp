/*
 * Turns a course file path into an identity (size, SHA-256 and start course) and compares such an
 * identity with the one a recording carries. The two functions share no state: the caller passes
 * the current identity into the check, which answers through its returned message and `note`. An
 * empty return lets the replay go ahead, even when `note` holds a line to show.
 */
#include "app/recorded_course.hpp"

#include <cstring>

#include "os/os_file.hpp"
#include "program/printable.hpp"
#include "state/course_file.hpp"

namespace marevol {

namespace {

std::string describe(const CourseIdentity& c) {
  return std::to_string(c.size) + " bytes, sha256 " + c.sha256.substr(0, 16) + "...";
}

}  // namespace

std::optional<CourseIdentity> startingCourse(const std::string& courseFile, int startCourse, std::string& reason) {
  const std::string path = CourseFile::locate(courseFile);
  const os::OpenedDescriptor opened = os::openRegularDescriptor(path);
  // This open supplies the specific failure reason, because courseIdentityOfFile reports failure
  // only as an empty optional; if that fails after a successful open, the reason is the general
  // one below.
  if (opened.fd < 0) {
    reason = opened.notRegular ? "not a regular file" : std::strerror(opened.error);
    return std::nullopt;
  }
  os::closeDescriptor(opened.fd);
  std::optional<CourseIdentity> identity = courseIdentityOfFile(path, startCourse);
  if (!identity) reason = "cannot be read";
  return identity;
}

std::string checkRecordedCourse(const std::string& scriptPath, const ScriptFileInfo& info,
                                const std::string& courseFile, const std::optional<CourseIdentity>& current,
                                bool anyCourse, std::string& note) {
  note.clear();
  if (!info.recording || anyCourse) return {};
  const std::string shown =
      scriptPath == "-" ? std::string("the recording on standard input") : printableText(scriptPath);
  if (!info.course) {
    note = shown + " does not name the course file it was recorded on (an older recording); replaying it with " +
           printableText(courseFile);
    return {};
  }
  // A course file that cannot be read is the game's own fatal report.
  if (!current) return {};
  const CourseIdentity& recorded = *info.course;
  if (recorded.size != current->size || recorded.sha256 != current->sha256)
    return shown + " was recorded on another course file (" + describe(recorded) + "), not on " +
           printableText(courseFile) + " (" + describe(*current) + "); --any-course replays it anyway";
  // Reached only when size and hash agree. Keys recorded from course 3 would not fit a game that
  // begins at course 1, even on the same file.
  if (recorded.startCourse != current->startCourse)
    return shown + " was recorded with --start-course " + std::to_string(recorded.startCourse) + ", not " +
           std::to_string(current->startCourse) + "; --any-course replays it anyway";
  return {};
}

}  // namespace marevol
