// The course checker's inner parts, shared by the files that hold its jobs:
// the walk through the file (course_check.cpp), the checks of the numbers'
// text (number_text_checks.cpp) and the checks of the obstacles and of what a
// finished course leaves behind (obstacle_checks.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/course_file.hpp"
#include "support/course_records.hpp"
#include "tools/course/course_check.hpp"
#include "tools/course/file_bytes.hpp"

namespace marevol::checker {

constexpr unsigned char kCtrlZ = 26;

inline bool isSeparatorByte(unsigned char c) {
  return c == ' ' || c == ',' || c == '\r' || c == '\n' || c == '\t' || c == 0;
}

// The text of a number as the file holds it, for messages: line ends and tabs
// made visible, at most 40 characters.
std::string visibleText(std::string_view text);

// ---------------------------------------------------------------------------
// The walk: the file read record by record with the game's reader, in the
// order of the game's loader, noting where every record and number begins.

struct NumberSpan {
  std::uint64_t start = 0, end = 0;  // first byte of its text; first byte after its separator
};

struct RecordSpan {
  int course = 0, record = 0;
  std::uint64_t start = 0;
  std::vector<NumberSpan> numbers;
};

// Where a problem comes from. Problems at one offset are reported in this
// order, and by the order they were found within one source.
enum Source { kLines, kWalk, kLoader, kText, kLineEnd, kObstacle, kLeftover, kAfterCtrlZ, kNoCourse };

class Checker {
 public:
  Checker(const std::string& path, CheckSink& sink) : path_(path), sink_(sink) { summary_.file = path; }

  CheckSummary run();

 private:
  void problem(Source source, CourseProblem p) { pending_.push_back(Pending{std::move(p), source, seq_++}); }
  void warn(Source source, std::string kind, int course, int record, std::uint64_t offset, std::string message) {
    problem(source, CourseProblem{Severity::Warning, std::move(kind), course, record, offset, std::move(message)});
  }
  void fail(std::string kind, int course, int record, std::uint64_t offset, std::string message) {
    problem(kWalk, CourseProblem{Severity::Error, std::move(kind), course, record, offset, std::move(message)});
  }
  // Hands over, in report order, the problems found so far of courses up to
  // `course` (all of them when it is -1); later problems lie beyond them in
  // the file.
  void release(int course);
  // The problem's line and column, then counted.
  void count(CourseProblem& p) {
    placeInLines(p);
    (p.severity == Severity::Error ? summary_.errors : summary_.warnings) += 1;
    summary_.firstOffset.emplace(p.kind, p.offset);
  }

  std::uint64_t skipLeading(std::uint64_t at) {
    if (at >= readable_) return at;
    return bytes_.skip(at, readable_, [](unsigned char c) { return c == ' ' || c == 0; });
  }
  float readNumber(CourseFile& file, RecordSpan& rec) {
    NumberSpan span;
    span.start = skipLeading(file.offset());
    rec.numbers.push_back(span);
    const float v = file.readCourseNumber();
    rec.numbers.back().end = file.offset();
    checkNumberText(rec, rec.numbers.size() - 1);
    noteLineValue(rec, span.start, v);
    return v;
  }

  void walk();
  // A course read completely: compared with the game's loader, checked on
  // its own and with the course before it, and handed over.
  void courseDone(CheckedCourse&& c);
  // The game's loader reads the file beside the walk, a course at a time.
  void compareWithLoader(const CheckedCourse& w);
  void finishLoader();
  // The text of number k of the record just read (each number once, in file
  // order); the LF-only line ends of a course are summed up by finishLineEnds.
  void checkNumberText(const RecordSpan& rec, std::size_t k);
  void finishLineEnds();
  void checkObstacles(const CheckedCourse& c);
  void checkLeftovers(const CheckedCourse& now, const CheckedCourse& next);
  void checkCtrlZ();

  std::string path_;
  CheckSink& sink_;
  CheckSummary summary_;
  std::optional<support::CourseLoader> loader_;
  bool sameAsLoader_ = true, loaderFinished_ = false;
  FileBytes bytes_;
  std::uint64_t readable_ = 0;  // bytes before the end of the file (Ctrl-Z)
  struct Pending {
    CourseProblem p;
    Source source;
    std::uint64_t seq;
  };
  std::vector<Pending> pending_;  // found, not yet handed over
  std::uint64_t seq_ = 0;
  bool released_ = false;                          // a problem was handed over
  std::optional<CheckedCourse> previous_;          // the course read before the current one
  std::vector<CourseProblem> courseTextProblems_;  // of the course being read
  // The course being read is done: its text problems count, unless it was
  // the load that found only an empty line at the end.
  void commitCourseText(bool keep) {
    if (keep)
      for (CourseProblem& p : courseTextProblems_) problem(kText, std::move(p));
    else
      lineEnds_.count = 0;
    courseTextProblems_.clear();
  }
  struct LineEnds {
    int course = 0;
    std::size_t count = 0;
    std::uint64_t first = 0;
    int record = 0;
    std::string example;
  } lineEnds_;
  // Lines and columns (1-based) of offsets asked for mostly in rising order.
  struct LineCursor {
    std::uint64_t offset = 0, line = 1, lineStart = 0;
  };
  // Moves `c` to `offset`; returns its line, and sets `lineStart`.
  std::uint64_t lineOf(LineCursor& c, std::uint64_t offset);
  void placeInLines(CourseProblem& p);
  LineCursor placed_;
  // The values the game reads on each line of the file: a line holds five (an
  // obstacle) or one -1 (the end of a course).
  void noteLineValue(const RecordSpan& rec, std::uint64_t start, float value);
  void finishLineValues();
  LineCursor valueCursor_;
  struct LineValues {
    std::uint64_t line = 0, start = 0;
    int course = 0, record = 0;
    std::size_t count = 0, written = 0;  // values; values with text of their own
    float first = 0;
  } lineValues_;
  bool bareLf_ = false;  // an LF-only line end was read: lines do not hold the records
  bool walkFailed_ = false;
  int blankAtEndCourse_ = 0;  // the load that found only an empty line
};

}  // namespace marevol::checker
