// Writes the game's icon (display/boat_icon.hpp) as a PNG file of SIZE x SIZE
// pixels (the installed desktop icons), or as a Windows icon file holding it
// at 16, 32, 48 and 256 pixels (the icon of marevol.exe).
//
//   marevol-icon SIZE OUT.png
//   marevol-icon --ico OUT.ico
#include "display/boat_icon.hpp"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "os/file_replace.hpp"
#include "program/png_writer.hpp"

namespace {

// Low byte first, the byte order of icon files whatever the machine's own: 256 gives 00 01. Bits
// above the sixteenth are dropped.
void put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xffffu);
  put16(out, v >> 16);
}

// One image of an icon file: a 32-bit device-independent bitmap (rows from
// the bottom, blue-green-red-alpha, all opaque) and its all-clear mask.
std::vector<std::uint8_t> iconImage(int size) {
  // An empty picture gives an empty image, which writeIcoFile takes as a failure before it opens
  // the output.
  const std::vector<marevol::Rgb> picture = marevol::drawBoatIcon(size);
  std::vector<std::uint8_t> out;
  if (picture.empty()) return out;
  put32(out, 40);  // BITMAPINFOHEADER
  put32(out, static_cast<std::uint32_t>(size));
  put32(out, static_cast<std::uint32_t>(2 * size));  // the colours and the mask
  put16(out, 1);
  put16(out, 32);
  // Compression, image size, two resolutions and two palette counts stay zero; these 24 bytes
  // complete the 40 of the header.
  for (int i = 0; i < 6; ++i) put32(out, 0);
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      const marevol::Rgb& c =
          picture[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)];
      out.push_back(c.b), out.push_back(c.g), out.push_back(c.r), out.push_back(255);
    }
  }
  // A mask row holds one bit per pixel, padded to whole 32-bit words: 4 bytes for size 16, 8 for
  // 48, 32 for 256. The colour rows take four bytes per pixel and need no padding.
  const std::size_t maskRow = static_cast<std::size_t>((size + 31) / 32 * 4);
  out.insert(out.end(), maskRow * static_cast<std::size_t>(size), 0);
  return out;
}

int writeIcoFile(const char* path) {
  constexpr int kSizes[] = {16, 32, 48, 256};
  constexpr std::size_t kCount = std::size(kSizes);
  std::vector<std::vector<std::uint8_t>> images;
  for (int size : kSizes) {
    images.push_back(iconImage(size));
    if (images.back().empty()) {
      std::fprintf(stderr, "marevol-icon: no boat was drawn\n");
      return 1;
    }
  }
  std::vector<std::uint8_t> out;
  put16(out, 0);
  put16(out, 1);  // an icon
  put16(out, kCount);
  // The first image starts after the 6-byte header and one 16-byte entry per image, so at 70 for
  // four images.
  std::uint32_t offset = 6 + 16 * kCount;
  for (std::size_t i = 0; i < kCount; ++i) {
    const int size = kSizes[i];
    // Width and height have one byte each, so 256 does not fit; the format reads 0 as 256.
    out.push_back(static_cast<std::uint8_t>(size == 256 ? 0 : size));
    out.push_back(static_cast<std::uint8_t>(size == 256 ? 0 : size));
    out.push_back(0);
    out.push_back(0);
    put16(out, 1);
    put16(out, 32);
    put32(out, static_cast<std::uint32_t>(images[i].size()));
    put32(out, offset);
    // The image of size 16 takes 40 + 1024 + 64 = 1128 bytes, so the second one starts at 70 +
    // 1128 = 1198.
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  // The images follow in the order of their entries with nothing between them, or the offsets
  // would point into the wrong image.
  for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
  const std::string reason =
      marevol::replaceFile(path, [&out](std::FILE* f) { return marevol::writeBytes(f, out.data(), out.size()); });
  if (!reason.empty()) {
    std::fprintf(stderr, "marevol-icon: cannot write %s: %s\n", path, reason.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace marevol;
  // Both forms have the same argument count, so the option is tested before the first argument is
  // read as a number.
  if (argc == 3 && std::string(argv[1]) == "--ico") return writeIcoFile(argv[2]);
  if (argc != 3) {
    std::fprintf(stderr, "usage: marevol-icon SIZE OUT.png\n       marevol-icon --ico OUT.ico\n");
    return 2;
  }
  const std::string_view sizeText = argv[1];
  int size = 0;
  const auto parsed = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
  // The parse must end at the end of the text: "48px" gives 48 but stops at the p and is refused.
  // A number too large for an int comes back as an error code.
  if (parsed.ec != std::errc() || parsed.ptr != sizeText.data() + sizeText.size() || size < kBoatIconMinSize ||
      size > kBoatIconMaxSize) {
    std::fprintf(stderr, "marevol-icon: SIZE must be %d..%d\n", kBoatIconMinSize, kBoatIconMaxSize);
    return 2;
  }
  const std::vector<Rgb> picture = drawBoatIcon(size);
  if (picture.empty()) {
    std::fprintf(stderr, "marevol-icon: no boat was drawn\n");
    return 1;
  }
  // Unlike the icon bitmap, a row here is red first, has no alpha and is taken by its own number,
  // without turning the picture over.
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
