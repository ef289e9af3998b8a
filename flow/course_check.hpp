// Checking course files for the course designer: reads a file exactly as the
// game does (the game's own course file reader and course loader), lists its
// courses and every problem the game would meet with it, and draws a whole
// course as one picture with the game's own course drawing.
//
// Problems are hard errors (the game stops with a fatal report: the message is
// the game's own) or warnings (the game goes on, but the course does not play
// as it reads). Each names its course (1-based, 0 when it belongs to none),
// its record within the course (1-based, the terminator counts as a record,
// 0 when none) and the byte offset in the file where it begins.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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
};

// One obstacle as the game reads it.
struct CheckedObstacle {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0, colour = 0;
  std::uint64_t offset = 0;  // first byte of its first number
};

struct CheckedCourse {
  int number = 0;                    // 1-based
  std::uint64_t offset = 0;          // first byte of its first record
  std::vector<CheckedObstacle> obstacles;
  float length = 0;                  // courseLength: the largest x2, at least 0
  bool terminated = false;           // ended by -1 (else by the end of the file)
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

// Reads and checks one course file. Never throws for a problem of the file;
// a file that cannot be opened gives the game's message as an "open" error.
CourseFileReport checkCourseFile(const std::string& path);

// Human-readable report: a header line, one line per course, one per problem,
// and a closing count.
std::string formatReport(const CourseFileReport& report);
// One JSON object per file:
// {"file":..,"courses":[{"course":1,"offset":0,"obstacles":3,"length":1400,
//  "terminated":true},..],"problems":[{"severity":"warning","kind":"trail",
//  "course":1,"record":2,"offset":40,"message":".."},..],"victory":true,
//  "errors":0,"warnings":1,"status":1}
std::string formatReportJson(const CourseFileReport& report);

// --- fixing line ends ---

struct LineEndFix {
  std::string bytes;        // the rewritten file
  std::size_t changed = 0;  // line ends rewritten
};
// Every line feed that does not follow a carriage return becomes CR LF (a line
// feed directly followed by a carriage return, LF CR, becomes one CR LF).
// Nothing else changes; bytes after a Ctrl-Z are kept as they are.
LineEndFix withCrLfLineEnds(std::string_view bytes);

// --- pictures ---

// A picture of colour numbers (0..15), one byte per pixel, row by row.
struct CoursePicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> colours;
  int at(int x, int y) const { return colours[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};

// The widest picture drawn; the game's screen coordinates end at 32767 anyway.
inline constexpr int kMaxPictureWidth = 33000;

// The whole course as one picture, one pixel per course pixel: picture x is
// course x, picture y is screen y. It is put together from screens of the game
// drawn with the game's own course drawing at scrolls 529 pixels apart (their
// columns 111..639), so every obstacle has exactly the pixels and
// colour it has in the race. The panel's band (x 0..111, which the water
// never shows at the start) is drawn as at the start of the race, the finish
// line in red at the course length, and the boat at its start (x 300, y 130,
// bow up). The picture reaches 40 pixels past the course's right-most edge,
// at least 640 and at most kMaxPictureWidth pixels.
CoursePicture paintCourse(const CheckedCourse& course);

// The colour a colour number shows during the race (colour 0 shows the panel's
// colour 11).
int raceDisplayColour(int colourNumber);

}  // namespace marevol
