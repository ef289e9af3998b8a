// Course pictures put together for render: the courses of a file as strips
// one above the other, and the pixels shown as tall as the game shows them.
#pragma once

#include <vector>

#include "tools/course/course_picture.hpp"

namespace marevol {

// The rows between two strips, in colour 0 (shown as the panel's colour).
inline constexpr int kStripGap = 8;
// The game's pixels are 2.4 times taller than wide: 12 rows for every 5.
inline constexpr int kAspectRows = 12, kAspectOf = 5;

// The strips one above the other, left-aligned, kStripGap rows apart; the
// picture is as wide as the widest, and shorter strips are filled out with
// colour 0.
CoursePicture stackStrips(const std::vector<CoursePicture>& strips);

// Every row repeated so that the picture is 2.4 times as tall (row r of the
// result is row r * 5 / 12 of the picture).
CoursePicture withGameAspect(const CoursePicture& picture);

}  // namespace marevol
