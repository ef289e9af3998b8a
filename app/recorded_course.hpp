// The course file of a recording: what a new recording names, and the check
// of a replay against the course file it is given.
#pragma once

#include <optional>
#include <string>

#include "platform/script_file.hpp"
#include "program/course_identity.hpp"

namespace marevol {

// The course file the game will open first (after the letter-case match) and
// the course it starts at; nullopt when the file cannot be read, with the
// system's reason in `reason`.
std::optional<CourseIdentity> startingCourse(const std::string& courseFile, int startCourse, std::string& reason);

// Whether a recording (`info`, read from `scriptPath`) may be replayed with
// the course file `courseFile` (identity `current`): "" when it may, else the
// whole message. A recording older than the course line gets a one-line note
// in `note` instead. `anyCourse` (--any-course) accepts any course file
// without a word.
std::string checkRecordedCourse(const std::string& scriptPath, const ScriptFileInfo& info,
                                const std::string& courseFile, const std::optional<CourseIdentity>& current,
                                bool anyCourse, std::string& note);

}  // namespace marevol
