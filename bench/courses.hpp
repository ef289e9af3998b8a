// The courses the benchmarks run on: read from the default course file or
// made up, and written back as course file text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/course_records.hpp"

namespace marevol::bench {

using Obstacle = support::CourseObstacle;
using Course = std::vector<Obstacle>;

// The course file the benchmarks take their default courses from:
// $MAREVOL_BENCH_COURSES, else data/marevol.dat of the source tree.
std::string defaultCourseFilePath();
// Every course of a course file, read with the game's own course loader.
// Reading stops at the first fatal error of a load.
std::vector<Course> readCourses(const std::string& path);
// Pixels of the course's boxes that lie on the screen's rows (x clipped at 110).
std::int64_t courseArea(const Course& course);
// The course with the most obstacles, of those the one with the largest area.
// Empty when the file holds no course with an obstacle.
std::optional<std::size_t> heaviestCourse(const std::vector<Course>& courses);
// 30 large obstacles: 15 boxes along the top and 15 along the bottom of the
// water, overlapping, with a free lane through the middle for the boat.
Course syntheticCourse30();
// 29 obstacles of 30..90 pixels, alternately on the upper and the lower half
// of the water: a stand-in for a designed course while the default course
// file holds none that can be raced.
Course standInCourse();
// Course file text of one course: records of five numbers, CR LF line ends;
// with `terminator` the course ends with -1, else at the end of the file.
std::string courseText(const Course& course, bool terminator);

// A course the frame benchmarks run on, with its course file text (the course
// alone, as the last course of the file, so that it may hold 30 obstacles).
struct CourseCase {
  std::string name;   // heaviest, synthetic30, sparse
  std::string label;  // where it comes from
  Course course;
  std::string fileText;
};
// "heaviest": the course of the default course file with the most obstacles
// (then the largest area), chosen when first asked for; the stand-in when the
// file has no course long enough to race (its right end under x 600).
// "synthetic30": syntheticCourse30. "sparse": one 10 x 10 obstacle.
const CourseCase& courseCase(const std::string& name);

}  // namespace marevol::bench
