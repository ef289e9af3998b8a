#include "platform/web/key_entry.hpp"

#include "program/cp437.hpp"

namespace marevol {

namespace {

// The code page 437 character that stands for a typed Unicode character: the
// printable ones, and the symbols that code page 437 shows for the codes below
// 32 and 127 (so "§" typed gives 21, as on the desktop).
bool typedCharacter(char32_t cp, std::uint8_t& code) {
  if (auto c = cp437FromCodePoint(cp)) {
    code = *c;
    return true;
  }
  for (int c = 1; c < 0x80; ++c) {
    if (c >= 0x20 && c < 0x7F) continue;
    if (cp437CodePoint(static_cast<unsigned char>(c)) == cp) {
      code = static_cast<std::uint8_t>(c);
      return true;
    }
  }
  return false;
}

}  // namespace

bool keyFromQueueEntry(int entry, KeyDown& key) {
  if (entry < 0) return false;
  const int kind = entry >> 24;
  const int value = entry & 0xFFFFFF;
  switch (kind) {
    case 1:
      if (value > 0xFF) return false;
      key = KeyDown::character(static_cast<std::uint8_t>(value));
      return true;
    case 2: {
      std::uint8_t code = 0;
      if (!typedCharacter(static_cast<char32_t>(value), code)) return false;
      key = KeyDown::character(code);
      return true;
    }
    case 3:
      if (value == 0 || value > 0xFF) return false;
      key = KeyDown::extended(static_cast<std::uint8_t>(value));
      return true;
    case 4: key = KeyDown::modifier(); return true;
    default: return false;
  }
}

}  // namespace marevol
