#include "tools/course/picture_png.hpp"

#include "machine/image_dump.hpp"

namespace marevol {

void writePicturePng(const CoursePicture& picture, const std::string& path) {
  // Colour 0 shows the panel colour, as during the race.
  writeColourPng(path, picture.width, picture.height, picture.colours.data(), raceDisplayColour(0));
}

}  // namespace marevol
