// Writing a course picture (colour numbers) as an RGB PNG, each colour number
// shown as the race shows it.
#pragma once

#include <string>

#include "tools/course/course_picture.hpp"

namespace marevol {

// Throws std::runtime_error naming the file and the reason when it cannot be written.
void writePicturePng(const CoursePicture& picture, const std::string& path);

}  // namespace marevol
