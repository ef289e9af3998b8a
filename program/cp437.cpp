/*
 * Translates between code page 437 bytes and Unicode through two tables, one for the low symbols
 * and one for the upper half, with 0x7F handled apart and the rest of ASCII mapped to itself.
 * Going to Unicode is a direct index; coming back is a linear search through the same tables, so
 * both directions follow from one set of data. The UTF-8 functions work on code points alone, and
 * cp437ToUtf8 joins the two halves.
 */
#include "program/cp437.hpp"

#include <array>

namespace marevol {

// Unicode code points of the code page 437 glyphs 0x00..0x1F (0x00 shows blank).
static constexpr std::array<char32_t, 32> kLowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Unicode code points of the code page 437 characters 0x80..0xFF.
static constexpr std::array<char32_t, 128> kHighGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The house symbol that code page 437 shows for 0x7F.
constexpr char32_t kGlyph7F = 0x2302;

char32_t cp437CodePoint(unsigned char c) {
  if (c < 0x20) return kLowGlyphs[c];
  if (c == 0x7F) return kGlyph7F;
  // 0x7F has to be tested before this line, or it would pass through as a control character.
  if (c < 0x80) return c;
  return kHighGlyphs[c - 0x80];
}

// cp must not exceed U+FFFF: three bytes is the longest form written, enough for every code point
// in the tables. U+2302, for example, becomes E2 8C 82.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  // The loop variable is unsigned so that bytes from 0x80 up index the high table instead of
  // turning negative where char is signed.
  for (unsigned char c : cp437) appendUtf8(out, cp437CodePoint(c));
  return out;
}

// The code page 437 character of a Unicode code point among the printable
// characters (0x20..0x7E, 0x80..0xFF), or nothing.
std::optional<unsigned char> cp437FromCodePoint(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<unsigned char>(cp);
  for (std::size_t i = 0; i < kHighGlyphs.size(); ++i)
    if (kHighGlyphs[i] == cp) return static_cast<unsigned char>(0x80 + i);
  return std::nullopt;
}

// Tries the printable characters first, then the symbols: U+2665 is not in the high table and is
// found at index 3 of the low one.
std::optional<unsigned char> cp437FromGlyph(char32_t cp) {
  if (const std::optional<unsigned char> c = cp437FromCodePoint(cp)) return c;
  // Index 0 is left out because its glyph is a plain space, which has already been answered as
  // 0x20.
  for (std::size_t i = 1; i < kLowGlyphs.size(); ++i)
    if (kLowGlyphs[i] == cp) return static_cast<unsigned char>(i);
  if (cp == kGlyph7F) return static_cast<unsigned char>(0x7F);
  return std::nullopt;
}

// Decodes one UTF-8 sequence at `pos`; advances `pos`. Nothing for a malformed,
// overlong or truncated sequence.
std::optional<char32_t> decodeUtf8(std::string_view s, std::size_t& pos) {
  // pos must be less than s.size(); an empty rest is not checked for. On failure pos stays where
  // it was, so a caller that wants to go on must step past the bad byte itself.
  const auto lead = static_cast<unsigned char>(s[pos]);
  int extra;
  char32_t cp;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // The last byte needed is at pos + extra: a three-byte lead at pos 0 needs index 2, so a text of
  // size 2 is truncated.
  if (pos + static_cast<std::size_t>(extra) >= s.size()) return std::nullopt;
  for (int i = 1; i <= extra; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + static_cast<std::size_t>(i)]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The smallest code point that needs each length, indexed by the number of extra bytes. C0 80
  // decodes to 0 with one extra byte, below 0x80, and is refused as overlong; surrogates are
  // refused as well.
  static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  pos += static_cast<std::size_t>(extra) + 1;
  return cp;
}

}  // namespace marevol
