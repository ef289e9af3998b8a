// Checking course files for the course designer: reads a file exactly as the
// game does (the game's own course file reader and course loader) and lists
// its courses and every problem the game would meet with it.
//
// Problems are hard errors (the game stops with a fatal report: the message is
// the game's own) or warnings (the game goes on, but the course does not play
// as it reads). Each names its course (1-based, 0 when it belongs to none),
// its record within the course (1-based, the terminator counts as a record,
// 0 when none) and the byte offset in the file where it begins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace marevol {

enum class Severity { Warning, Error };

struct CourseProblem {
  Severity severity = Severity::Warning;
  // A short fixed name of the kind of problem, for scripts and tests:
  // errors:   "open", "input-past-end", "blank-at-end", "overflow",
  //           "table-full", "read", "loader-mismatch";
  // warnings: "lf-line-end", "tab-joins", "empty-number", "ignored-text", "trail",
  //           "start-covered", "leftover", "colour-range", "passable",
  //           "coordinate-range", "no-terminator", "after-ctrl-z",
  //           "no-course", "finished-at-once".
  std::string kind;
  int course = 0;
  int record = 0;
  std::uint64_t offset = 0;
  std::string message;
  // Where the offset lies in the file's text, both 1-based: lines end at each
  // LF, columns count bytes.
  std::uint64_t line = 0, column = 0;
};

// One obstacle as the game reads it.
struct CheckedObstacle {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0, colour = 0;
  std::uint64_t offset = 0;  // first byte of its first number
};

struct CheckedCourse {
  int number = 0;            // 1-based
  std::uint64_t offset = 0;  // first byte of its first record
  std::vector<CheckedObstacle> obstacles;
  float length = 0;         // courseLength: the largest x2, at least 0
  bool terminated = false;  // ended by -1 (else by the end of the file)
};

struct CourseFileReport {
  std::string file;
  std::vector<CheckedCourse> courses;   // the courses read completely
  std::vector<CourseProblem> problems;  // in file order, then by kind
  // The game reaches the end of the file after the last course, so a race
  // won through all courses ends in victory.
  bool endsInVictory = false;

  std::size_t errorCount() const;
  std::size_t warningCount() const;
  // 0 clean, 1 warnings only, 2 errors.
  int exitStatus() const;
};

// What a check found, in numbers: all a report needs besides the courses and
// problems themselves, and all the mends need to know whether they apply.
struct CheckSummary {
  std::string file;
  std::size_t courses = 0, errors = 0, warnings = 0;
  bool endsInVictory = false;
  CheckedCourse last;                                // the last course read completely (number 0: none)
  std::map<std::string, std::uint64_t> firstOffset;  // each kind found: the offset of its first problem

  bool has(const std::string& kind) const { return firstOffset.count(kind) > 0; }
  // 0 clean, 1 warnings only, 2 errors.
  int exitStatus() const;
};

// Takes a check's findings as they are made, so that a file of any number of
// courses is checked in the memory of about two courses.
class CheckSink {
 public:
  virtual ~CheckSink() = default;
  // Each course once it is read completely, in file order.
  virtual void course(const CheckedCourse& c) = 0;
  // The problems in report order (by offset), each once.
  virtual void problem(const CourseProblem& p) = 0;
  // A problem that goes before every problem handed over so far (the
  // comparison with the game's loader, which is only known at the end).
  virtual void problemFirst(const CourseProblem& p) = 0;
};

// Reads and checks one course file. Never throws for a problem of the file;
// a file that cannot be opened gives the game's message as an "open" error.
CourseFileReport checkCourseFile(const std::string& path);
// The same check, its findings handed to `sink` as they are made.
CheckSummary checkCourseFile(const std::string& path, CheckSink& sink);

}  // namespace marevol
