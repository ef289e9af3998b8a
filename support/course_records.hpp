// A course file read with the game's own course loader, course by course, as
// the race would load it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace marevol::support {

struct CourseObstacle {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0, colour = 0;
};

struct LoadedCourse {
  std::vector<CourseObstacle> obstacles;
  float length = 0;  // courseLength as the loader sets it
};

struct LoadedCourseFile {
  std::optional<std::string> openError;  // the game's message when the file cannot be opened
  std::vector<LoadedCourse> courses;     // every course loaded, in order
  std::optional<std::string> error;      // the fatal message of the load that failed
  bool victory = false;                  // a load reached the end of the file
};

// Loads every course of the file with the game's loader until the end of the
// file (victory) or the first fatal error of a load.
LoadedCourseFile loadCourseFile(const std::string& path);

}  // namespace marevol::support
