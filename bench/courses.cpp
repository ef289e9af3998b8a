/*
 * Supplies the benchmark courses as obstacle lists and as course file text. A request by name goes
 * through courseCase, which loads or builds the obstacles, labels them with their count and area,
 * renders the text and keeps the result for later calls. For the heaviest case the courses of a
 * file are ranked by obstacle count and then by clipped area, with a made-up course as the
 * fallback.
 */
#include "bench/courses.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unordered_map>

namespace marevol::bench {

std::string defaultCourseFilePath() {
  // An empty variable counts as unset.
  if (const char* env = std::getenv("MAREVOL_BENCH_COURSES"); env != nullptr && *env != '\0') return env;
  return std::string(MAREVOL_SOURCE_DIR) + "/data/marevol.dat";
}

std::vector<Course> readCourses(const std::string& path) {
  support::LoadedCourseFile file = support::loadCourseFile(path);
  std::vector<Course> courses;
  for (support::LoadedCourse& c : file.courses) courses.push_back(std::move(c.obstacles));
  // An error is only reported: the courses read before it are still returned, so a file that fails
  // to open gives whatever was loaded, not an exception.
  if (const auto& error = file.openError ? file.openError : file.error)
    std::fprintf(stderr, "bench: %s: %s (after %zu courses)\n", path.c_str(), error->c_str(), courses.size());
  return courses;
}

std::int64_t courseArea(const Course& course) {
  std::int64_t area = 0;
  for (const Obstacle& o : course) {
    // Corners may come in either order, so each axis is sorted before clipping. There is no
    // right-hand limit, because courses extend far beyond one screen width.
    const long double x0 = std::max<long double>(std::min(o.x1, o.x2), 110);
    const long double x1 = std::max<long double>(std::max(o.x1, o.x2), 110);
    const long double y0 = std::max<long double>(std::min(o.y1, o.y2), 0);
    const long double y1 = std::min<long double>(std::max(o.y1, o.y2), 199);
    if (y1 < y0) continue;
    // Both edges count as pixels: a box 2000..2010 by 40..50 gives 11 * 11 = 121. Overlapping
    // boxes are counted in full each time.
    area += static_cast<std::int64_t>((x1 - x0 + 1) * (y1 - y0 + 1));
  }
  return area;
}

std::optional<std::size_t> heaviestCourse(const std::vector<Course>& courses) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < courses.size(); ++i) {
    if (courses[i].empty()) continue;
    // Both comparisons are strict, so on a full tie the earlier course stays.
    if (!best || courses[i].size() > courses[*best].size() ||
        (courses[i].size() == courses[*best].size() && courseArea(courses[i]) > courseArea(courses[*best])))
      best = i;
  }
  return best;
}

Course syntheticCourse30() {
  Course c;
  for (int k = 0; k < 15; ++k) {
    const float x = 200.0f + 160.0f * static_cast<float>(k);
    // Upper boxes end at rows 60 to 80 and lower ones start at rows 176 to 185, which leaves rows
    // 81 to 175 free.
    c.push_back(Obstacle{x, 0, x + 520, static_cast<float>(60 + 5 * (k % 5)), static_cast<float>(1 + k % 8)});
    c.push_back(Obstacle{x + 80, static_cast<float>(185 - 3 * (k % 4)), x + 600, 199, static_cast<float>(2 + k % 6)});
  }
  return c;
}

Course standInCourse() {
  Course c;
  for (int k = 0; k < 29; ++k) {
    const float x = 420.0f + 110.0f * static_cast<float>(k);
    const float w = static_cast<float>(30 + (k * 17) % 50);
    const float h = static_cast<float>(30 + (k * 23) % 45);
    const bool upper = k % 2 == 0;
    // Lower boxes are placed from the bottom up: k = 1 has h = 53 and offset 11, so it spans rows
    // 135 to 188.
    const float y = upper ? static_cast<float>((k * 7) % 20) : 199 - h - static_cast<float>((k * 11) % 20);
    c.push_back(Obstacle{x, y, x + w, y + h, static_cast<float>(1 + k % 7)});
  }
  return c;
}

std::string courseText(const Course& course, bool terminator) {
  std::string out;
  char buf[160];
  for (const Obstacle& o : course) {
    // Nine significant digits are enough to restore any float exactly.
    std::snprintf(buf, sizeof buf, "%.9g,%.9g,%.9g,%.9g,%.9g\r\n", static_cast<double>(o.x1), static_cast<double>(o.y1),
                  static_cast<double>(o.x2), static_cast<double>(o.y2), static_cast<double>(o.colour));
    out += buf;
  }
  if (terminator) out += "-1\r\n";
  return out;
}

const CourseCase& courseCase(const std::string& name) {
  static std::unordered_map<std::string, CourseCase> cases;
  if (auto it = cases.find(name); it != cases.end()) return it->second;
  CourseCase c;
  c.name = name;
  if (name == "heaviest") {
    const std::string path = defaultCourseFilePath();
    const std::vector<Course> courses = readCourses(path);
    const std::optional<std::size_t> best = heaviestCourse(courses);
    float right = 0;
    if (best)
      for (const Obstacle& o : courses[*best]) right = std::max(right, o.x2);
    if (best && right >= 600) {
      c.course = courses[*best];
      c.label = "course " + std::to_string(*best + 1) + " of " + std::to_string(courses.size()) + " in " + path;
    } else {
      c.course = standInCourse();
      c.label = "stand-in: " + path + " has no course that can be raced";
    }
  } else if (name == "synthetic30") {
    c.course = syntheticCourse30();
    c.label = "30 large obstacles";
  } else if (name == "sparse") {
    c.course = Course{Obstacle{2000, 40, 2010, 50, 4}};
    c.label = "one 10 x 10 obstacle";
  } else {
    throw std::invalid_argument("no course case " + name);
  }
  c.label += " (" + std::to_string(c.course.size()) + " obstacles, area " + std::to_string(courseArea(c.course)) + ")";
  c.fileText = courseText(c.course, false);
  // References to unordered_map elements survive rehashing, so earlier results stay valid as cases
  // are added.
  return cases.emplace(name, std::move(c)).first->second;
}

}  // namespace marevol::bench
