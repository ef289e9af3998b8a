// The screen's text: glyphs from the font drawn into the text cells, the text
// cursor's moves, line ends and the scroll of the text window.
#include <array>
#include <cstring>

#include "machine/font.hpp"
#include "machine/numbers.hpp"
#include "machine/screen.hpp"

namespace marevol {

// --- text ---
//
// Beyond what the game needs: a character printed in column 80 leaves the
// text cursor past the end of the row (column 81); the next character wraps to
// column 1 of the next row first, while a line end from there moves to the next
// row just once. A line end (or a wrap) on row 24 or 25 scrolls the text window,
// rows 1..24, up by one row and leaves the cursor on row 24.

namespace {

// Rows 1..24 form the text window that scrolls; row 25 lies below it.
constexpr int kTextWindowRows = 24;

// Every glyph of the font as eight row masks of eight bytes, 0xFF where the
// glyph sets a pixel (the leftmost pixel at the lowest address), prepared
// once: printing a character is then eight stores. (The font is constant data,
// ready before this is made.)
using GlyphRows = std::array<std::uint64_t, 8>;
std::array<GlyphRows, 256> makeGlyphMasks() {
  std::array<GlyphRows, 256> out{};
  for (std::size_t code = 0; code < 256; ++code) {
    for (std::size_t gy = 0; gy < 8; ++gy) {
      const unsigned bits = kFont8x8[code][gy];
      std::uint8_t bytes[8];
      for (int gx = 0; gx < 8; ++gx) bytes[gx] = ((bits >> (7 - gx)) & 1u) ? 0xFF : 0x00;
      std::memcpy(&out[code][gy], bytes, 8);
    }
  }
  return out;
}
const std::array<GlyphRows, 256> kGlyphMasks = makeGlyphMasks();

// Writes the glyph of ch into the 8 x 8 cell at p (its upper left pixel): set
// pixels take `fill`'s colour, the others 0.
void writeGlyph(std::uint8_t* p, unsigned char ch, std::uint64_t fill) {
  const GlyphRows& rows = kGlyphMasks[ch];
  for (std::size_t gy = 0; gy < 8; ++gy) {
    const std::uint64_t row = rows[gy] & fill;
    std::memcpy(p + gy * kScreenWidth, &row, 8);
  }
}

}  // namespace

std::uint8_t* Screen::writeTextCells(int cells) {
  return pixels_.writeRect(8 * (textColumn_ - 1), 8 * (textRow_ - 1), 8 * (textColumn_ - 1 + cells) - 1,
                           8 * textRow_ - 1);
}

void Screen::drawGlyph(unsigned char ch) {
  writeGlyph(writeTextCells(1), ch, 0x0101010101010101ull * static_cast<std::uint8_t>(foreground_));
}

void Screen::newLine() {
  textColumn_ = 1;
  if (textRow_ < kTextWindowRows) {
    ++textRow_;
    return;
  }
  constexpr std::size_t kRowBytes = static_cast<std::size_t>(8) * kScreenWidth;
  std::uint8_t* const p = pixels_.writeAll();
  std::memmove(p, p + kRowBytes, kRowBytes * (kTextWindowRows - 1));
  std::memset(p + kRowBytes * (kTextWindowRows - 1), 0, kRowBytes);
  textRow_ = kTextWindowRows;
}

void Screen::printText(std::string_view cp437, bool endLine) {
  if (cp437.size() <= static_cast<std::size_t>(kTextColumns + 1 - textColumn_)) {
    // The text fits in its row (the game's always does): no wrap to check per
    // character, one cell after the other.
    const std::uint64_t fill = 0x0101010101010101ull * static_cast<std::uint8_t>(foreground_);
    if (!cp437.empty()) {
      std::uint8_t* cell = writeTextCells(static_cast<int>(cp437.size()));
      for (const char ch : cp437) {
        writeGlyph(cell, static_cast<unsigned char>(ch), fill);
        cell += 8;
      }
    }
    textColumn_ += static_cast<int>(cp437.size());
    if (echo_ != nullptr && !cp437.empty()) echo_->echoText(cp437);
  } else {
    printWrapping(cp437);
  }
  if (endLine) {
    newLine();
    if (echo_ != nullptr) echo_->echoLineEnd();
  }
}

void Screen::printWrapping(std::string_view cp437) {
  std::size_t chunkStart = 0;
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    if (textColumn_ > kTextColumns) {
      if (echo_ != nullptr) {
        if (i > chunkStart) echo_->echoText(cp437.substr(chunkStart, i - chunkStart));
        echo_->echoLineEnd();
      }
      chunkStart = i;
      newLine();
    }
    drawGlyph(static_cast<unsigned char>(cp437[i]));
    ++textColumn_;
  }
  if (echo_ != nullptr && cp437.size() > chunkStart) echo_->echoText(cp437.substr(chunkStart));
}

void Screen::printNumber(long double value, bool endLine) {
  SmallNumberChars small;
  if (const auto text = printedSmallNumberText(value, small)) {
    printText(*text, endLine);
  } else {
    printText(printedNumberText(value), endLine);
  }
}

}  // namespace marevol
