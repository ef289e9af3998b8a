// The course editor's engine in the browser page: the course tool's own
// checker, course picture and solver, compiled to wasm and called from
// web/page/js/editor.js. Every call takes the whole course file's bytes; the
// file is put into the program's memory file system and read there exactly as
// the game reads it. Results are JSON texts (or colour numbers) that stay
// valid until the next call.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "machine/screen.hpp"
#include "program/trace.hpp"
#include "tools/course/course_check.hpp"
#include "tools/course/course_picture.hpp"
#include "tools/course/diagnosis.hpp"
#include "tools/course/solve_command.hpp"
#include "tools/search/course_solver.hpp"

namespace {

using namespace marevol;

const char* const kCoursePath = "/tmp/editor-course.dat";

std::string result;
CoursePicture picture;

void putFile(const char* bytes, int length) {
  std::ofstream out(kCoursePath, std::ios::binary | std::ios::trunc);
  out.write(bytes, length);
}

}  // namespace

extern "C" {

// The check of the file, as `marevol-course check --json` gives it for one file.
const char* studio_check(const char* bytes, int length) {
  putFile(bytes, length);
  std::ostringstream json;
  Diagnosis(kCoursePath).writeJson(json);
  result = json.str();
  return result.c_str();
}

// The file with every mend that `marevol-course fix` makes (LF-only line ends
// as CR LF, blanks after the last number, a last course without -1); null
// when none applies. studio_fixed_length() gives its length.
const char* studio_fix(const char* bytes, int length) {
  putFile(bytes, length);
  result.clear();
  const Diagnosis d(kCoursePath);
  if (!d.mendedFile()) return nullptr;
  std::ifstream in(d.mendedFile()->string(), std::ios::binary);
  result.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return result.data();
}
int studio_fixed_length() { return static_cast<int>(result.size()); }

// The obstacles of every course as the game reads them:
// [[[x1,y1,x2,y2,colour],...],...].
const char* studio_courses(const char* bytes, int length) {
  putFile(bytes, length);
  const CourseFileReport report = checkCourseFile(kCoursePath);
  result = "[";
  for (const CheckedCourse& c : report.courses) {
    if (result.size() > 1) result += ',';
    result += '[';
    for (std::size_t k = 0; k < c.obstacles.size(); ++k) {
      const CheckedObstacle& o = c.obstacles[k];
      if (k) result += ',';
      result += "[" + JsonLine::floatText(o.x1) + "," + JsonLine::floatText(o.y1) + "," + JsonLine::floatText(o.x2) +
                "," + JsonLine::floatText(o.y2) + "," + JsonLine::floatText(o.colour) + "]";
    }
    result += ']';
  }
  result += "]";
  return result.c_str();
}

// Course K (1-based) drawn as the game draws it: studio_picture_width() x 200
// colour numbers, row by row; null when the file has no course K.
const std::uint8_t* studio_paint(const char* bytes, int length, int course) {
  putFile(bytes, length);
  const CourseFileReport report = checkCourseFile(kCoursePath);
  if (course < 1 || static_cast<std::size_t>(course) > report.courses.size()) return nullptr;
  picture = paintCourse(report.courses[static_cast<std::size_t>(course - 1)]);
  return picture.colours.data();
}
int studio_picture_width() { return picture.width; }
// The colour a colour number shows during the race, as 0xRRGGBB.
int studio_display_rgb(int colour) {
  const Rgb& c = kDisplayColours[static_cast<std::size_t>(raceDisplayColour(colour & 15))];
  return c.r << 16 | c.g << 8 | c.b;
}
int studio_picture_height() { return picture.height; }

// Course K solved as `marevol-course solve FILE --course K --tries N --seed S
// --json` solves it: {"course":{...},"replay":"the first won history's
// replay, or empty"}.
const char* studio_solve(const char* bytes, int length, int course, int tries, int seed) {
  putFile(bytes, length);
  const CourseFileReport report = checkCourseFile(kCoursePath);
  if (report.errorCount() > 0 || course < 1 || static_cast<std::size_t>(course) > report.courses.size()) {
    result = "{\"course\":null,\"replay\":\"\"}";
    return result.c_str();
  }
  const CheckedCourse& c = report.courses[static_cast<std::size_t>(course - 1)];
  std::vector<CourseObstacle> obstacles;
  for (const CheckedObstacle& o : c.obstacles) obstacles.push_back({o.x1, o.y1, o.x2, o.y2, o.colour});
  SolveOptions options;
  options.tries = tries;
  options.seed = static_cast<std::uint64_t>(seed);
  options.jobs = 1;  // no threads in the page
  const std::string comment = "# Course " + std::to_string(course) +
                              " of the course editor's file, won by its Solve (seed " + std::to_string(seed) +
                              ").\n# The clock lines are the wind history: with them the replay is exact.\n";
  const CourseSolution s = solveCourse(kCoursePath, course, obstacles, c.length, options, comment);
  const TryResult* won = s.firstWon();
  result = "{\"course\":" + courseSolutionJson(s, "") + ",\"replay\":" + JsonLine::quoted(won ? won->replay : "") + "}";
  return result.c_str();
}

}  // extern "C"
