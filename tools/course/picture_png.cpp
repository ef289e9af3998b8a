#include "tools/course/picture_png.hpp"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/screen.hpp"

namespace marevol {

void writePicturePng(const CoursePicture& picture, const std::string& path) {
  std::vector<std::uint8_t> rgb(picture.colours.size() * 3);
  for (std::size_t i = 0; i < picture.colours.size(); ++i) {
    const Rgb& c = kDisplayColours[static_cast<std::size_t>(raceDisplayColour(picture.colours[i] & 15))];
    rgb[3 * i] = c.r;
    rgb[3 * i + 1] = c.g;
    rgb[3 * i + 2] = c.b;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  errno = 0;
  if (png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) == 0) {
    std::string reason = image.message[0] != '\0' ? std::string(image.message)
                         : errno != 0             ? std::string(std::strerror(errno))
                                                  : std::string("unknown error");
    png_image_free(&image);
    throw std::runtime_error(path + ": cannot write PNG: " + reason);
  }
}

}  // namespace marevol
