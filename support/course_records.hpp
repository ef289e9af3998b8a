// A course file read with the game's own course loader, course by course, as
// the race would load it.
#pragma once

#include <memory>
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

// The file loaded one course at a time, in the memory of one course: the
// course tool compares its own reading with it as it goes.
class CourseLoader {
 public:
  explicit CourseLoader(const std::string& path);
  ~CourseLoader();
  CourseLoader(const CourseLoader&) = delete;
  CourseLoader& operator=(const CourseLoader&) = delete;

  // The game's message when the file cannot be opened.
  const std::optional<std::string>& openError() const { return openError_; }
  // The next course; nothing once a load reached the end of the file
  // (victory()) or failed (error()), and from then on.
  std::optional<LoadedCourse> next();
  bool victory() const { return victory_; }
  const std::optional<std::string>& error() const { return error_; }
  std::size_t loaded() const { return loaded_; }  // courses handed out so far

 private:
  struct Run;
  std::unique_ptr<Run> run_;
  std::optional<std::string> openError_, error_;
  bool victory_ = false, ended_ = false;
  std::size_t loaded_ = 0;
};

// Loads every course of the file with the game's loader until the end of the
// file (victory) or the first fatal error of a load.
LoadedCourseFile loadCourseFile(const std::string& path);

}  // namespace marevol::support
