// Pictures of the screen as files, for tests, tools and the headless runs.
//
// All three functions throw std::runtime_error (naming the file and the
// reason) when the file cannot be opened, written or read, or is not what
// they expect; they never report a failure by their return value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/screen.hpp"

namespace marevol {

// Binary greyscale picture (P5), 640 x 200, maxval 15, holding the colour
// NUMBERS of the pixels (not their displayed colours), row by row from the top.
void writePgm(const Screen& screen, const std::string& path);

// 640 x 200 RGB picture of the screen as it shows: every colour number through
// the current palette (colour number 0 shows palette entry 0).
void writePng(const Screen& screen, const std::string& path);
// A picture of colour numbers (width x height, row by row) as an RGB PNG, colour
// number 0 shown as `paletteEntry0`; throws like writePng.
void writeColourPng(const std::string& path, int width, int height, const std::uint8_t* colours, int paletteEntry0);

// Reads a picture written by writePgm: the 64000 colour numbers, row by row.
// Accepts any P5 file of 640 x 200 pixels with maxval 15 whose values are 0..15
// (comments in the header are skipped).
std::vector<std::uint8_t> readPgm(const std::string& path);

}  // namespace marevol
