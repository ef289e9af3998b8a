// Code page 437 and Unicode: every character's glyph leads back to it, and the
// typed-text lookup keeps the control symbols apart from the printable range.
#include <gtest/gtest.h>

#include <string>

#include "program/cp437.hpp"

namespace marevol {
namespace {

TEST(Cp437, EveryGlyphLeadsBackToItsCharacter) {
  for (int c = 1; c <= 0xFF; ++c) {
    const char32_t cp = cp437CodePoint(static_cast<unsigned char>(c));
    ASSERT_EQ(cp437FromGlyph(cp), static_cast<unsigned char>(c)) << "character " << c;
    const bool printable = (c >= 0x20 && c < 0x7F) || c >= 0x80;
    EXPECT_EQ(cp437FromCodePoint(cp).has_value(), printable) << "character " << c;
  }
}

TEST(Cp437, CodePointsWithoutACharacter) {
  struct Case {
    const char* name;
    char32_t cp;
  };
  for (const Case& c : {Case{"NUL", 0}, Case{"tab", 9}, Case{"line feed", 10}, Case{"escape", 27}, Case{"delete", 0x7F},
                        Case{"euro sign", 0x20AC}, Case{"CJK", 0x4E00}, Case{"beyond the BMP", 0x1F600}}) {
    EXPECT_FALSE(cp437FromGlyph(c.cp).has_value()) << c.name;
    EXPECT_FALSE(cp437FromCodePoint(c.cp).has_value()) << c.name;
  }
}

TEST(Cp437, TypedSymbolsBelow32) {
  EXPECT_EQ(cp437FromGlyph(U'\u00A7'), 21);  // §
  EXPECT_EQ(cp437FromGlyph(U'\u00B6'), 20);  // ¶
  EXPECT_EQ(cp437FromGlyph(U'\u263A'), 1);   // ☺
  EXPECT_EQ(cp437FromGlyph(U'\u2302'), 0x7F);
  EXPECT_EQ(cp437FromGlyph(U' '), ' ');  // the blank glyph of 0x00 is not a character of its own
}

}  // namespace
}  // namespace marevol
