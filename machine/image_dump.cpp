/*
 * Saves the screen's colour numbers as a greyscale PGM or as an RGB PNG, and loads such a PGM
 * back. The PGM keeps the raw numbers, so writing and reading it returns the same pixels, while
 * the PNG turns them into displayed colours and has no reader here. The file writers called here
 * report failure as a text, empty on success, which is turned into an exception.
 */
#include "machine/image_dump.hpp"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "os/file_replace.hpp"
#include "program/png_writer.hpp"
#include "program/printable.hpp"

namespace marevol {

namespace {

constexpr std::size_t kPixelCount = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;

[[noreturn]] void fail(const std::string& path, const std::string& what) {
  throw std::runtime_error(path + ": " + what);
}

// Writes the bytes through a temporary file renamed into place.
void writeFile(const std::string& path, const std::string& header, const std::uint8_t* data, std::size_t n) {
  // The pixels are written only after the header succeeded, and the first non-empty reason is what
  // replaceFile gets back.
  const std::string reason = replaceFile(path, [&](std::FILE* f) {
    std::string r = writeBytes(f, header.data(), header.size());
    return r.empty() ? writeBytes(f, data, n) : r;
  });
  if (!reason.empty()) throw std::runtime_error("cannot write " + printableText(path) + ": " + reason);
}

}  // namespace

void writePgm(const Screen& screen, const std::string& path) {
  const std::string header = "P5\n" + std::to_string(kScreenWidth) + " " + std::to_string(kScreenHeight) + "\n15\n";
  writeFile(path, header, screen.pixels(), kPixelCount);
}

void writeColourPng(const std::string& path, int width, int height, const std::uint8_t* colours, int paletteEntry0) {
  const std::string reason = writeRgbPngFile(path, width, height, [&](int y, std::uint8_t* row) {
    const std::uint8_t* src = colours + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = 0; x < width; ++x) {
      const int n = src[x] & 15;
      // The mask keeps the index within 0..15, so 17 counts as 1. paletteEntry0 replaces a 0
      // unmasked, so the caller must pass a valid index into kDisplayColours.
      const Rgb& c = kDisplayColours[static_cast<std::size_t>(n == 0 ? paletteEntry0 : n)];
      row[3 * x] = c.r;
      row[3 * x + 1] = c.g;
      row[3 * x + 2] = c.b;
    }
  });
  if (!reason.empty()) throw std::runtime_error("cannot write " + printableText(path) + ": " + reason);
}

void writePng(const Screen& screen, const std::string& path) {
  writeColourPng(path, kScreenWidth, kScreenHeight, screen.pixels(), screen.paletteEntry0());
}

std::vector<std::uint8_t> readPgm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(path, "cannot open for reading");
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) fail(path, "read failed");

  std::size_t pos = 0;
  auto skipSpace = [&] {
    while (pos < bytes.size()) {
      if (bytes[pos] == '#') {
        while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
      } else if (std::isspace(static_cast<unsigned char>(bytes[pos]))) {
        ++pos;
      } else {
        break;
      }
    }
  };
  // Takes at most nine digits, so v stays below 1000000000 and cannot overflow even a 32-bit long.
  // A tenth digit is left at pos, where the next number would start with it or, after maxval, the
  // whitespace check refuses it.
  auto number = [&]() -> long {
    skipSpace();
    long v = 0;
    std::size_t start = pos;
    while (pos < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[pos])) && pos - start < 9) {
      v = v * 10 + (bytes[pos] - '0');
      ++pos;
    }
    if (pos == start) fail(path, "malformed PGM header");
    return v;
  };

  if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '5') fail(path, "not a binary PGM (P5) file");
  pos = 2;
  const long width = number();
  const long height = number();
  const long maxval = number();
  if (width != kScreenWidth || height != kScreenHeight) fail(path, "picture is not 640 x 200 pixels");
  if (maxval != 15) fail(path, "maxval is not 15");
  // Exactly one whitespace character separates the header from the pixels.
  if (pos >= bytes.size() || !std::isspace(static_cast<unsigned char>(bytes[pos]))) fail(path, "malformed PGM header");
  ++pos;
  // The check above left pos at most equal to the size, so this unsigned subtraction cannot wrap.
  // Bytes after the 64000 pixels are ignored.
  if (bytes.size() - pos < kPixelCount) fail(path, "pixel data is truncated");
  std::vector<std::uint8_t> out(kPixelCount);
  for (std::size_t i = 0; i < kPixelCount; ++i) {
    auto v = static_cast<std::uint8_t>(bytes[pos + i]);
    // Refusing larger values lets callers rely on every returned number being 0..15.
    if (v > 15) fail(path, "pixel value above maxval 15");
    out[i] = v;
  }
  return out;
}

}  // namespace marevol
