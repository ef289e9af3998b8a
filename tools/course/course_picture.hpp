// A whole course drawn as one picture, with the game's own course drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/course/course_check.hpp"

namespace marevol {

// A picture of colour numbers (0..15), one byte per pixel, row by row.
struct CoursePicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> colours;
  int at(int x, int y) const {
    return colours[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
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
