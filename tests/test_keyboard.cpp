/*
 * Drives a Keyboard with keyDown events and reads them back as key texts, oldest first. A
 * character gives a one-byte text, an extended key a NUL followed by a second byte, and a modifier
 * nothing. With the F10 trap on, F10 sets a pending mark instead of entering the buffer, which
 * drops new keys once it is full. Each test builds its own Keyboard, so they share no state.
 */
#include <gtest/gtest.h>

#include <string>

#include "machine/keyboard.hpp"

namespace marevol {
namespace {

std::string text(const KeyText& k) { return std::string(k.view()); }

TEST(KeyboardTest, EmptyBufferGivesEmptyText) {
  Keyboard kb;
  EXPECT_TRUE(kb.readKey().empty());
  EXPECT_EQ(text(kb.readKey()), "");
  EXPECT_FALSE(kb.hasKey());
}

TEST(KeyboardTest, KeysComeOutOldestFirstAsKeyTexts) {
  Keyboard kb;
  kb.keyDown(KeyDown::character('a'));
  kb.keyDown(KeyDown::extended(KeyDown::kScanUp));
  kb.keyDown(KeyDown::character(27));
  EXPECT_EQ(kb.size(), 3u);
  EXPECT_EQ(text(kb.readKey()), "a");
  // The explicit length is needed: built from the bare literal, the string would end at the NUL
  // and be empty.
  EXPECT_EQ(text(kb.readKey()), std::string("\0H", 2));
  EXPECT_EQ(text(kb.readKey()), "\x1b");
  EXPECT_TRUE(kb.readKey().empty());
}

TEST(KeyboardTest, ExtendedKeyTexts) {
  struct Case {
    std::uint8_t scan;
    char second;
  };
  for (const Case& c : {Case{KeyDown::kScanUp, 'H'}, Case{KeyDown::kScanDown, 'P'}, Case{KeyDown::kScanLeft, 'K'},
                        Case{KeyDown::kScanRight, 'M'}, Case{KeyDown::kScanF10, 'D'}}) {
    Keyboard kb;
    kb.keyDown(KeyDown::extended(c.scan));
    const KeyText k = kb.readKey();
    // The cast prints the scan code as a number; a std::uint8_t would print as a character.
    ASSERT_EQ(k.length, 2) << int(c.scan);
    EXPECT_EQ(k.chars[0], '\0');
    EXPECT_EQ(k.chars[1], c.second);
  }
}

TEST(KeyboardTest, ModifierOnlyKeysGiveNoText) {
  Keyboard kb;
  kb.keyDown(KeyDown::modifier());
  EXPECT_FALSE(kb.hasKey());
  kb.keyDown(KeyDown::character(' '));
  kb.keyDown(KeyDown::modifier());
  EXPECT_EQ(text(kb.readKey()), " ");
  EXPECT_FALSE(kb.hasKey());
}

TEST(KeyboardTest, F10UnderTrapSetsPendingMarkOnlyOnce) {
  Keyboard kb;
  kb.enableF10Trap();
  EXPECT_TRUE(kb.f10TrapEnabled());
  kb.keyDown(KeyDown::extended(KeyDown::kScanF10));
  EXPECT_FALSE(kb.hasKey());
  EXPECT_TRUE(kb.f10Pending());
  // f10Pending only looks at the mark, while takeF10Pending also clears it, so the second take
  // finds nothing.
  EXPECT_TRUE(kb.takeF10Pending());
  EXPECT_FALSE(kb.takeF10Pending());
  // Other extended keys are not caught by the trap.
  kb.keyDown(KeyDown::extended(KeyDown::kScanUp));
  EXPECT_FALSE(kb.f10Pending());
  EXPECT_EQ(kb.size(), 1u);
}

TEST(KeyboardTest, F10WithTrapOffIsAnOrdinaryKey) {
  Keyboard kb;
  kb.keyDown(KeyDown::extended(KeyDown::kScanF10));
  EXPECT_FALSE(kb.f10Pending());
  EXPECT_EQ(text(kb.readKey()), std::string("\0D", 2));
}

TEST(KeyboardTest, DisablingTheTrapDropsThePendingMark) {
  Keyboard kb;
  kb.enableF10Trap();
  kb.keyDown(KeyDown::extended(KeyDown::kScanF10));
  kb.disableF10Trap();
  EXPECT_FALSE(kb.takeF10Pending());
  kb.keyDown(KeyDown::extended(KeyDown::kScanF10));
  EXPECT_FALSE(kb.f10Pending());
  // Only the second F10 is in the buffer; the trapped one is gone for good.
  EXPECT_EQ(kb.size(), 1u);
}

TEST(KeyboardTest, FullBufferDropsNewKeysAndCountsThem) {
  Keyboard kb;
  for (std::size_t i = 0; i < Keyboard::kCapacity + 3; ++i)
    kb.keyDown(KeyDown::character(static_cast<std::uint8_t>('a' + i % 26)));
  EXPECT_EQ(kb.size(), Keyboard::kCapacity);
  EXPECT_EQ(kb.dropped(), 3u);
  // The kept keys are the oldest ones, in order.
  for (std::size_t i = 0; i < Keyboard::kCapacity; ++i)
    ASSERT_EQ(text(kb.readKey()), std::string(1, static_cast<char>('a' + i % 26))) << i;
  EXPECT_TRUE(kb.readKey().empty());
}

TEST(KeyboardTest, RingWrapsAroundKeepingOrder) {
  Keyboard kb;
  // Move the read position near the end of the ring, then fill across its end.
  for (std::size_t i = 0; i < Keyboard::kCapacity - 2; ++i) {
    kb.keyDown(KeyDown::character('x'));
    kb.readKey();
  }
  // If the ring has exactly kCapacity slots, two are left before its end: u and v go there, and w
  // to z continue from its start.
  for (char c : std::string("uvwxyz")) kb.keyDown(KeyDown::character(static_cast<std::uint8_t>(c)));
  std::string got;
  while (kb.hasKey()) got += text(kb.readKey());
  EXPECT_EQ(got, "uvwxyz");
  EXPECT_EQ(kb.dropped(), 0u);
}

TEST(KeyboardTest, ClearEmptiesTheBuffer) {
  Keyboard kb;
  kb.keyDown(KeyDown::character('a'));
  kb.keyDown(KeyDown::character('b'));
  kb.clear();
  EXPECT_FALSE(kb.hasKey());
  // A key typed after clear must come out first, ahead of any remains of a or b.
  kb.keyDown(KeyDown::character('c'));
  EXPECT_EQ(text(kb.readKey()), "c");
}

}  // namespace
}  // namespace marevol
