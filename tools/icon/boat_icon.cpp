// Writes the game's icon (display/boat_icon.hpp) as a PNG file of SIZE x SIZE
// pixels: the installed desktop icons.
//
//   marevol-icon SIZE OUT.png
#include "display/boat_icon.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "program/png_writer.hpp"

int main(int argc, char** argv) {
  using namespace marevol;
  if (argc != 3) {
    std::fprintf(stderr, "usage: marevol-icon SIZE OUT.png\n");
    return 2;
  }
  const int size = std::atoi(argv[1]);
  if (size < kBoatIconMinSize || size > kBoatIconMaxSize) {
    std::fprintf(stderr, "marevol-icon: SIZE must be %d..%d\n", kBoatIconMinSize, kBoatIconMaxSize);
    return 2;
  }
  const std::vector<Rgb> picture = drawBoatIcon(size);
  if (picture.empty()) {
    std::fprintf(stderr, "marevol-icon: no boat was drawn\n");
    return 1;
  }
  const std::string reason = writeRgbPngFile(argv[2], size, size, [&](int oy, std::uint8_t* row) {
    for (int ox = 0; ox < size; ++ox) {
      const Rgb& rgb =
          picture[static_cast<std::size_t>(oy) * static_cast<std::size_t>(size) + static_cast<std::size_t>(ox)];
      *row++ = rgb.r, *row++ = rgb.g, *row++ = rgb.b;
    }
  });
  if (!reason.empty()) {
    std::fprintf(stderr, "marevol-icon: cannot write %s: %s\n", argv[2], reason.c_str());
    return 1;
  }
  return 0;
}
