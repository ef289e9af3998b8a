// Code page 437 <-> Unicode. The game's texts are code page 437; scripts, the
// text echo on standard output, the trace and typed desktop text are UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace marevol {

// The Unicode code point of a code page 437 character (glyphs for 0x00..0x1F).
char32_t cp437CodePoint(unsigned char c);
// The printable code page 437 character (0x20..0x7E, 0x80..0xFF) of a code
// point, or nothing.
std::optional<unsigned char> cp437FromCodePoint(char32_t cp);
// The code page 437 character 0x01..0xFF that shows a code point: the
// printable ones and the symbols shown for 0x01..0x1F and 0x7F ("§" is 21).
std::optional<unsigned char> cp437FromGlyph(char32_t cp);
void appendUtf8(std::string& out, char32_t cp);
std::string cp437ToUtf8(std::string_view cp437);
// Decodes one UTF-8 sequence at `pos` and advances `pos`; nothing for a
// malformed, overlong or truncated sequence.
std::optional<char32_t> decodeUtf8(std::string_view s, std::size_t& pos);

}  // namespace marevol
