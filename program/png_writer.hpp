// Writing RGB pictures as PNG files row by row, so that a large picture needs
// no buffer of its own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace marevol {

// Fills `row` (width * 3 bytes, R G B) with row `y` of the picture.
using RowSource = std::function<void(int y, std::uint8_t* row)>;

// Writes an 8-bit RGB PNG to an open file (which stays open). Returns an empty
// string on success, else the reason.
std::string writeRgbPng(std::FILE* file, int width, int height, const RowSource& rows);

// Opens `path` for writing and writes the picture; the reason on failure.
std::string writeRgbPngFile(const std::string& path, int width, int height, const RowSource& rows);

}  // namespace marevol
