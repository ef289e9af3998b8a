/*
 * Checks the script language in both directions: text parsed into keys, waits and clock readings,
 * and those values formatted back into text that must parse to the same values. Most key cases
 * pass through keysOfWait, which wraps key text in a one-line script, and keysEqual, which
 * compares two lists and prints both when they differ. The tests share no state and can run in any
 * order. Letters outside ASCII appear as UTF-8 in script text but as one code page 437 byte in the
 * expected key.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/script.hpp"

namespace marevol {
namespace {

bool same(const KeyDown& a, const KeyDown& b) {
  // The modifier flag counts too, so a modifier cannot pass for another key with the same two
  // numbers.
  return a.code == b.code && a.scan == b.scan && a.modifierOnly == b.modifierOnly;
}

std::string describe(const std::vector<KeyDown>& keys) {
  std::string s;
  for (const KeyDown& k : keys)
    s += "{" + std::to_string(k.code) + "," + std::to_string(k.scan) + (k.modifierOnly ? ",mod" : "") + "}";
  return s;
}

::testing::AssertionResult keysEqual(const std::vector<KeyDown>& got, const std::vector<KeyDown>& want) {
  bool ok = got.size() == want.size();
  // With different sizes ok starts false and the loop never runs, so want[i] stays within range.
  for (std::size_t i = 0; ok && i < got.size(); ++i) ok = same(got[i], want[i]);
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << describe(got) << ", want " << describe(want);
}

// The cast matters where char is signed: '\x81' becomes 129 instead of a negative number.
KeyDown ch(char c) { return KeyDown::character(static_cast<std::uint8_t>(c)); }

std::vector<KeyDown> keysOfWait(std::string_view keyText) {
  Script s = parseScript("wait " + std::string(keyText) + "\n");
  EXPECT_EQ(s.waits.size(), 1u);
  // A failed EXPECT does not leave the function, so the empty case is handled here before waits[0]
  // is read.
  return s.waits.empty() ? std::vector<KeyDown>{} : s.waits[0];
}

TEST(ScriptTest, KeyNames) {
  struct Case {
    const char* text;
    KeyDown key;
  };
  // Shift, Ctrl and Alt all give the same key, so the name used in the script cannot be recovered
  // from it. Code: builds a character key and Scan: an extended one.
  const Case cases[] = {
      {"Right", KeyDown::extended(77)},
      {"Left", KeyDown::extended(75)},
      {"Up", KeyDown::extended(72)},
      {"Down", KeyDown::extended(80)},
      {"F10", KeyDown::extended(68)},
      {"Esc", ch(27)},
      {"Space", ch(' ')},
      {"Enter", ch(13)},
      {"Backspace", ch(8)},
      {"Shift", KeyDown::modifier()},
      {"Ctrl", KeyDown::modifier()},
      {"Alt", KeyDown::modifier()},
      {"a", ch('a')},
      {"Z", ch('Z')},
      {"7", ch('7')},
      {",", ch(',')},
      {"\\", ch('\\')},
      {"\xC3\xBC", ch('\x81')},  // ü
      {"Code:9", ch(9)},
      {"Scan:59", KeyDown::extended(59)},
  };
  for (const Case& c : cases) EXPECT_TRUE(keysEqual(keysOfWait(c.text), {c.key})) << c.text;
}

TEST(ScriptTest, QuotedStringIsTypedOneCharacterAtATime) {
  // The blank before Enter only separates the two items; it adds no key of its own.
  EXPECT_TRUE(keysEqual(keysOfWait("\"kurs1.dat\" Enter"),
                        {ch('k'), ch('u'), ch('r'), ch('s'), ch('1'), ch('.'), ch('d'), ch('a'), ch('t'), ch(13)}));
  // Blanks, '#', escapes and a code page 437 letter inside a string.
  EXPECT_TRUE(keysEqual(keysOfWait(R"("a #\"\\" x)"), {ch('a'), ch(' '), ch('#'), ch('"'), ch('\\'), ch('x')}));
  // Four bytes inside the quotes give three keys, because C3 BC decodes to the single code 0x81.
  EXPECT_TRUE(keysEqual(keysOfWait("\"M\xC3\xBC\x6C\""), {ch('M'), ch('\x81'), ch('l')}));
  // An empty string is valid: the wait still exists, with no keys in it.
  EXPECT_TRUE(keysEqual(keysOfWait("\"\""), {}));
}

TEST(ScriptTest, WholeScript) {
  const Script s = parseScript(
      "# a comment line\n"
      "\n"
      "frame 3 Right Right   # two turns\n"
      "wait Space\n"
      "wait\n"
      "frame 1 Up\r\n"
      "frame 3 Space\n"
      "\tclock 2 43200.05 43200.1 0 86399.99\n"
      "wait \"ab\" Enter\n"
      "clock 2 7\n");
  // Frame 1 comes after frame 3 in the text, which the parser accepts, and each is looked up by
  // its number.
  ASSERT_EQ(s.frameKeys.size(), 2u);
  EXPECT_TRUE(keysEqual(s.frameKeys.at(1), {KeyDown::extended(72)}));
  // Lines for the same frame accumulate in file order.
  EXPECT_TRUE(keysEqual(s.frameKeys.at(3), {KeyDown::extended(77), KeyDown::extended(77), ch(' ')}));
  ASSERT_EQ(s.waits.size(), 3u);
  EXPECT_TRUE(keysEqual(s.waits[0], {ch(' ')}));
  // A bare wait keeps its place as an empty entry, so the waits after it do not move up.
  EXPECT_TRUE(s.waits[1].empty());
  EXPECT_TRUE(keysEqual(s.waits[2], {ch('a'), ch('b'), ch(13)}));

  // Both clock lines name frame 2, so their four readings and one reading join into a single list
  // of five.
  ASSERT_EQ(s.clocks.size(), 1u);
  const std::vector<TimeOfDay>& c = s.clocks.at(2);
  ASSERT_EQ(c.size(), 5u);
  auto hmsc = [](const TimeOfDay& t) { return std::vector<int>{t.hours, t.minutes, t.seconds, t.hundredths}; };
  // 43200 seconds are 12 * 3600, which leaves only the .05, or 5 hundredths.
  EXPECT_EQ(hmsc(c[0]), (std::vector<int>{12, 0, 0, 5}));
  EXPECT_EQ(hmsc(c[1]), (std::vector<int>{12, 0, 0, 10}));  // one decimal is tenths
  EXPECT_EQ(hmsc(c[2]), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(hmsc(c[3]), (std::vector<int>{23, 59, 59, 99}));
  EXPECT_EQ(hmsc(c[4]), (std::vector<int>{0, 0, 7, 0}));
}

// A byte order mark, as some editors save a file, starts no command; only
// the one at the very start is skipped.
TEST(ScriptTest, ALeadingByteOrderMarkIsSkipped) {
  const Script s = parseScript("\xEF\xBB\xBFwait Space\nframe 2 Up\n");
  ASSERT_EQ(s.waits.size(), 1u);
  EXPECT_TRUE(keysEqual(s.waits[0], {ch(' ')}));
  EXPECT_TRUE(keysEqual(s.frameKeys.at(2), {KeyDown::extended(72)}));
  EXPECT_THROW(parseScript("wait\n\xEF\xBB\xBFwait\n"), ScriptError);
}

TEST(ScriptTest, ClockReadingsAreExactToTheHundredth) {
  // Every hundredth of a few awkward seconds reads back exactly (no binary
  // floating-point round trip).
  for (int h = 0; h < 100; ++h) {
    // The padding keeps the value right: 5 must be written as .05, since .5 would read as 50
    // hundredths. The whole part 3725 is 3600 + 2 * 60 + 5, hence 1:02:05.
    const std::string text = "clock 1 3725." + std::string(h < 10 ? "0" : "") + std::to_string(h) + "\n";
    const TimeOfDay t = parseScript(text).clocks.at(1).at(0);
    EXPECT_EQ(t.hours, 1);
    EXPECT_EQ(t.minutes, 2);
    EXPECT_EQ(t.seconds, 5);
    EXPECT_EQ(t.hundredths, h) << text;
  }
}

TEST(ScriptTest, MalformedLinesNameTheirLine) {
  struct Case {
    const char* text;
    int line;
    const char* fragment;  // part of the message
  };
  const Case cases[] = {
      {"jump 3\n", 1, "unknown command 'jump'"},
      {"Frame 3 Up\n", 1, "unknown command 'Frame'"},
      {"frame\n", 1, "frame number missing"},
      {"frame 0 Up\n", 1, "frame number must be"},
      {"frame -1 Up\n", 1, "frame number must be"},
      {"frame 1x Up\n", 1, "frame number must be"},
      {"frame 99999999999999999999 Up\n", 1, "too large"},
      {"wait\nframe 2 up\n", 2, "unknown key 'up'"},
      {"frame 2 RIGHT\n", 1, "unknown key 'RIGHT'"},
      {"frame 2 ab\n", 1, "unknown key 'ab'"},
      {"\n\nwait \"abc\n", 3, "unterminated string"},
      {"wait \"a\\\n", 1, "unterminated string"},
      {"wait \"a\\n\"\n", 1, "unknown escape"},
      {"wait \"ab\"c\n", 1, "directly after"},
      {"wait \"\xE2\x82\xAC\"\n", 1, "U+20AC"},  // euro sign: not in code page 437
      {"wait \"\xC3\x28\"\n", 1, "UTF-8"},
      {"wait \"a\tb\"\n", 1, "control character"},
      {"wait Code:0\n", 1, "1..255"},
      {"wait Code:256\n", 1, "0..255"},
      {"wait Scan:\n", 1, "0..255"},
      {"clock\n", 1, "frame number missing"},
      {"clock 1 86400\n", 1, "reading '86400'"},
      {"clock 1 12.345\n", 1, "reading '12.345'"},
      {"clock 1 12.\n", 1, "reading '12.'"},
      {"clock 1 .5\n", 1, "reading '.5'"},
      {"clock 1 -1\n", 1, "reading '-1'"},
      {"clock 1 1e3\n", 1, "reading '1e3'"},
      {"clock 1 12:00\n", 1, "reading '12:00'"},
  };
  for (const Case& c : cases) {
    try {
      parseScript(c.text);
      // Reached only when parseScript returns normally, so a bad line that is accepted fails the
      // test while the remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.line(), static_cast<std::uint64_t>(c.line)) << c.text;
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << c.text << " -> " << e.what();
      // Searching backwards from position 0 can match only at the very start, so this checks that
      // the message begins with the line number.
      EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << e.what();
    }
  }
}

TEST(ScriptTest, HashStartsACommentOutsideStrings) {
  // The # needs no blank before it: it ends the key a and hides b and c.
  const Script s = parseScript("frame 1 a# b c\nwait # Space\n");
  EXPECT_TRUE(keysEqual(s.frameKeys.at(1), {ch('a')}));
  ASSERT_EQ(s.waits.size(), 1u);
  EXPECT_TRUE(s.waits[0].empty());
}

TEST(ScriptTest, KeyNameAndClockText) {
  EXPECT_EQ(keyName(KeyDown::extended(77)), "Right");
  EXPECT_EQ(keyName(ch(' ')), "Space");
  EXPECT_EQ(keyName(ch('q')), "q");
  // Printed bare, # would start a comment and a double quote would open a string, so both come
  // back quoted.
  EXPECT_EQ(keyName(ch('#')), "\"#\"");
  EXPECT_EQ(keyName(ch('"')), "\"\\\"\"");
  EXPECT_EQ(keyName(ch('\x81')), "\"\xC3\xBC\"");
  EXPECT_EQ(keyName(KeyDown::modifier()), "Shift");
  EXPECT_EQ(keyName(ch(9)), "Code:9");
  EXPECT_EQ(keyName(KeyDown::extended(59)), "Scan:59");
  EXPECT_EQ(clockText(TimeOfDay{12, 0, 0, 5}), "43200.05");
  // The text has two decimals even for zero.
  EXPECT_EQ(clockText(TimeOfDay{0, 0, 0, 0}), "0.00");
  EXPECT_EQ(clockText(TimeOfDay{23, 59, 59, 99}), "86399.99");
  // The neighbours k and 1 are joined into one string, while the lone x stays bare.
  EXPECT_EQ(formatKeys({ch('k'), ch('1'), ch(13), KeyDown::extended(72), ch('x')}), "\"k1\" Enter Up x");
  EXPECT_EQ(formatKeys({}), "");
}

TEST(ScriptTest, FormattedKeysReadBackUnchanged) {
  // Every character code, every scan code and the modifier, in one line.
  std::vector<KeyDown> keys;
  // Starts at 1 because Code:0 is refused, whereas scan code 0 is allowed below. The int counter
  // can reach 256, which a byte could not.
  for (int c = 1; c < 256; ++c) keys.push_back(ch(static_cast<char>(c)));
  for (int s = 0; s < 256; ++s) keys.push_back(KeyDown::extended(static_cast<std::uint8_t>(s)));
  keys.push_back(KeyDown::modifier());
  // Single keys between extended keys go through keyName, runs through strings.
  for (int c = 1; c < 256; ++c) {
    keys.push_back(KeyDown::extended(72));
    keys.push_back(ch(static_cast<char>(c)));
  }
  EXPECT_TRUE(keysEqual(keysOfWait(formatKeys(keys)), keys));
  // Repeats the round trip key by key, so a failure names the key that caused it.
  for (const KeyDown& k : keys) EXPECT_TRUE(keysEqual(keysOfWait(keyName(k)), {k})) << keyName(k);
}

TEST(ScriptTest, ClockTextReadsBackUnchanged) {
  const TimeOfDay samples[] = {{0, 0, 0, 0}, {0, 0, 0, 1}, {9, 5, 3, 70}, {12, 0, 0, 0}, {23, 59, 59, 99}};
  for (const TimeOfDay& t : samples) {
    // The script has no final line feed, so this also relies on the parser accepting an unfinished
    // last line.
    const TimeOfDay r = parseScript("clock 4 " + clockText(t)).clocks.at(4).at(0);
    EXPECT_EQ(r.hours, t.hours);
    EXPECT_EQ(r.minutes, t.minutes);
    EXPECT_EQ(r.seconds, t.seconds);
    EXPECT_EQ(r.hundredths, t.hundredths);
  }
}

}  // namespace
}  // namespace marevol
