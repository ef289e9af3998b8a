// The 8 x 8 font of the text cells: one glyph per code page 437 code point.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace marevol {

// kFont8x8[code][row] holds the glyph row `row` (0 = top) of code point `code`;
// bit 7 is the leftmost pixel of the row, bit 0 the rightmost.
extern const std::array<std::array<std::uint8_t, 8>, 256> kFont8x8;

// True when the glyph of `code` sets the pixel at column `x`, row `y` (0..7).
inline bool glyphPixel(unsigned char code, int x, int y) {
  return (kFont8x8[code][static_cast<std::size_t>(y)] >> (7 - x)) & 1u;
}

}  // namespace marevol
