/*
 * Builds new pictures from existing ones by copying whole rows with memcpy, one byte of colour
 * number per pixel, stored row after row. Both functions size the result first and leave their
 * input unchanged.
 */
#include "tools/course/picture_layout.hpp"

#include <algorithm>
#include <cstring>

namespace marevol {

CoursePicture stackStrips(const std::vector<CoursePicture>& strips) {
  CoursePicture out;
  for (const CoursePicture& s : strips) {
    out.width = std::max(out.width, s.width);
    out.height += s.height;
  }
  // Gaps lie only between strips: heights 10, 20 and 30 give 60 + 2 * 8 = 76 rows. Without strips,
  // size() - 1 would wrap around, hence the test.
  if (!strips.empty()) out.height += kStripGap * static_cast<int>(strips.size() - 1);
  out.colours.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
  int top = 0;
  for (const CoursePicture& s : strips) {
    for (int y = 0; y < s.height; ++y)
      std::memcpy(&out.colours[static_cast<std::size_t>(top + y) * static_cast<std::size_t>(out.width)],
                  &s.colours[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width)],
                  static_cast<std::size_t>(s.width));
    top += s.height + kStripGap;
  }
  return out;
}

CoursePicture withGameAspect(const CoursePicture& picture) {
  CoursePicture out;
  out.width = picture.width;
  // Rounds down: 200 rows become 480, and the last of them, 479, reads source row 479 * 5 / 12 =
  // 199, still inside the picture.
  out.height = picture.height * kAspectRows / kAspectOf;
  out.colours.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y)
    std::memcpy(
        &out.colours[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width)],
        &picture
             .colours[static_cast<std::size_t>(y * kAspectOf / kAspectRows) * static_cast<std::size_t>(picture.width)],
        static_cast<std::size_t>(out.width));
  return out;
}

}  // namespace marevol
