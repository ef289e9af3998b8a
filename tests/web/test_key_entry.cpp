// The page's key-queue entries become the same key-downs as the desktop's keys.
#include <gtest/gtest.h>

#include <optional>

#include "platform/web/key_entry.hpp"

namespace marevol {
namespace {

// Packs the kind above the low 24 bits, which hold the value: entry(2, 'a') is 2 * 16777216 + 97 =
// 33554529. The value must fit in 24 bits, as 0x1F600 does, or it would spill into the kind.
constexpr int entry(int kind, int value) { return kind << 24 | value; }

// An empty key means that the entry must be refused.
struct EntryCase {
  const char* what;
  int entry;
  std::optional<KeyDown> key;
};

// Kind 1 carries a character code, kind 2 a Unicode character to be mapped to code page 437, kind
// 3 a scan code and kind 4 a modifier pressed alone. The same number can thus mean different keys,
// and values outside a kind's range give no key.
TEST(WebKeyEntry, BecomesTheDesktopsKeyDown) {
  const EntryCase cases[] = {
      {"Esc", entry(1, 27), KeyDown::character(27)},
      {"Ctrl+A", entry(1, 1), KeyDown::character(1)},
      {"a typed letter", entry(2, 'a'), KeyDown::character('a')},
      {"a typed blank", entry(2, ' '), KeyDown::character(' ')},
      {"u umlaut", entry(2, 0xFC), KeyDown::character(0x81)},
      {"sharp s", entry(2, 0xDF), KeyDown::character(0xE1)},
      {"section sign, shown for code 21", entry(2, 0xA7), KeyDown::character(21)},
      {"house, shown for code 127", entry(2, 0x2302), KeyDown::character(127)},
      {"euro sign: not in code page 437", entry(2, 0x20AC), std::nullopt},
      {"an emoji", entry(2, 0x1F600), std::nullopt},
      {"left arrow", entry(3, KeyDown::kScanLeft), KeyDown::extended(KeyDown::kScanLeft)},
      {"F10", entry(3, KeyDown::kScanF10), KeyDown::extended(KeyDown::kScanF10)},
      {"Shift alone", entry(4, 0), KeyDown::modifier()},
      {"a character code beyond a byte", entry(1, 256), std::nullopt},
      {"scan code 0", entry(3, 0), std::nullopt},
      {"an unknown kind", entry(5, 65), std::nullopt},
      {"no entry", -1, std::nullopt},
  };
  for (const EntryCase& c : cases) {
    // Starts with values that no case expects for code or scan, so a field left unset by an
    // accepted entry shows up below.
    KeyDown key{99, 99, false};
    const bool given = keyFromQueueEntry(c.entry, key);
    // Stops on a mismatch, because the comparisons below read the expected key and must not do so
    // when there is none.
    ASSERT_EQ(given, c.key.has_value()) << c.what;
    if (!given) continue;
    EXPECT_EQ(key.code, c.key->code) << c.what;
    EXPECT_EQ(key.scan, c.key->scan) << c.what;
    EXPECT_EQ(key.modifierOnly, c.key->modifierOnly) << c.what;
  }
}

}  // namespace
}  // namespace marevol
