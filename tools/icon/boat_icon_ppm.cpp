// Writes the game's icon (display/boat_icon.hpp) as a binary PPM of SIZE x
// SIZE pixels: the browser build has no PNG library, so its icons are drawn
// here and made PNG files by web/tools/ppm_to_png.mjs.
//
//   marevol_web_icon SIZE OUT.ppm
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "display/boat_icon.hpp"

int main(int argc, char** argv) {
  using namespace marevol;
  if (argc != 3) {
    std::fprintf(stderr, "usage: marevol_web_icon SIZE OUT.ppm\n");
    return 2;
  }
  const std::string_view sizeText = argv[1];
  int size = 0;
  const auto parsed = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
  if (parsed.ec != std::errc() || parsed.ptr != sizeText.data() + sizeText.size() || size < kBoatIconMinSize ||
      size > kBoatIconMaxSize) {
    std::fprintf(stderr, "marevol_web_icon: SIZE must be %d..%d\n", kBoatIconMinSize, kBoatIconMaxSize);
    return 2;
  }
  const std::vector<Rgb> picture = drawBoatIcon(size);
  if (picture.empty()) {
    std::fprintf(stderr, "marevol_web_icon: no boat was drawn\n");
    return 1;
  }
  std::string out = "P6\n" + std::to_string(size) + " " + std::to_string(size) + "\n255\n";
  for (const Rgb& rgb : picture) {
    out += static_cast<char>(rgb.r);
    out += static_cast<char>(rgb.g);
    out += static_cast<char>(rgb.b);
  }
  std::FILE* f = std::fopen(argv[2], "wb");
  bool ok = f != nullptr && std::fwrite(out.data(), 1, out.size(), f) == out.size();
  if (f != nullptr && std::fclose(f) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "marevol_web_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
