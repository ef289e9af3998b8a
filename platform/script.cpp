/*
 * Turns script text into key and clock events and turns such events back into script text.
 * parseScript cuts the text into lines, parseScriptLine reads one line through a LineParser into a
 * reusable ScriptLine, and addScriptLine files the result in a Script. A malformed line ends the
 * parse with a ScriptError that carries its number. In the other direction formatKeys and keyName
 * write keys, and clockText writes a clock reading. Both directions share kNamedKeys and the
 * character tests, so a change to one side has to be matched on the other.
 */
#include "platform/script.hpp"

#include <array>
#include <cstdio>
#include <optional>

#include "program/cp437.hpp"
#include "program/printable.hpp"

namespace marevol {

namespace {

// ---------------------------------------------------------------------------
// Key names.

struct NamedKey {
  std::string_view name;
  KeyDown key;
};

// Searched from the front, by name when reading and by value when writing. Shift, Ctrl and Alt
// hold the same value, so which of them was pressed is not kept and a modifier is written back as
// Shift.
constexpr std::array<NamedKey, 12> kNamedKeys = {{
    {"Right", KeyDown::extended(KeyDown::kScanRight)},
    {"Left", KeyDown::extended(KeyDown::kScanLeft)},
    {"Up", KeyDown::extended(KeyDown::kScanUp)},
    {"Down", KeyDown::extended(KeyDown::kScanDown)},
    {"F10", KeyDown::extended(KeyDown::kScanF10)},
    {"Esc", KeyDown::character(27)},
    {"Space", KeyDown::character(' ')},
    {"Enter", KeyDown::character(13)},
    {"Backspace", KeyDown::character(8)},
    {"Shift", KeyDown::modifier()},
    {"Ctrl", KeyDown::modifier()},
    {"Alt", KeyDown::modifier()},
}};

// Keys that have no name of their own are written "Code:N" (a character key
// with code N, 1..255) or "Scan:N" (an extended key with scan code N, 0..255),
// so that a recording can hold any key the player pressed.
constexpr std::string_view kCodePrefix = "Code:";
constexpr std::string_view kScanPrefix = "Scan:";

bool sameKey(const KeyDown& a, const KeyDown& b) {
  return a.code == b.code && a.scan == b.scan && a.modifierOnly == b.modifierOnly;
}

// A character that can stand alone as a key word: printable, and neither the
// comment mark nor the string quote.
bool bareCharacter(unsigned char c) { return c > 0x20 && c < 0x7F && c != '#' && c != '"'; }

// A character that can be written inside a quoted string.
bool quotableCharacter(unsigned char c) { return c >= 0x20 && c != 0x7F; }

void appendQuotedChar(std::string& out, unsigned char c) {
  if (c == '"' || c == '\\') out += '\\';
  appendUtf8(out, cp437CodePoint(c));
}

// ---------------------------------------------------------------------------
// Parsing.

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Walks one line from left to right with pos_, which never moves back. It holds a view, so the
// text of the line has to outlive the parser. Errors leave through fail, which adds the line
// number.
class LineParser {
 public:
  LineParser(std::string_view line, std::uint64_t number) : line_(line), number_(number) {}

  [[noreturn]] void fail(const std::string& message) const { throw ScriptError(number_, message); }

  // Next word (up to a blank, a comment or the end). Quoted strings are taken
  // by nextKeys. Empty at the end of the line.
  std::string_view nextWord() {
    // A double quote does not end a word: a"b" is taken whole, and keyFromWord then refuses it.
    skipBlanks();
    const std::size_t start = pos_;
    while (pos_ < line_.size() && !isBlank(line_[pos_]) && line_[pos_] != '#') ++pos_;
    return line_.substr(start, pos_ - start);
  }

  bool atEnd() {
    skipBlanks();
    return pos_ >= line_.size() || line_[pos_] == '#';
  }

  // Reads key words and strings to the end of the line.
  void readKeys(std::vector<KeyDown>& keys) {
    while (!atEnd()) {
      if (line_[pos_] == '"') {
        readString(keys);
      } else {
        keys.push_back(keyFromWord(nextWord()));
      }
    }
  }

  std::uint64_t frameNumber(std::string_view what) {
    const std::string_view word = nextWord();
    if (word.empty()) fail(std::string(what) + ": frame number missing");
    std::uint64_t n = 0;
    for (char ch : word) {
      if (ch < '0' || ch > '9')
        fail(std::string(what) + ": frame number must be a whole number >= 1, not '" + std::string(word) + "'");
      const auto digit = static_cast<std::uint64_t>(ch - '0');
      // Tests before multiplying, since n * 10 + digit would wrap around silently. With n =
      // 1844674407370955161 a digit 5 just fits and gives UINT64_MAX, while a digit 6 lowers the
      // limit to 1844674407370955160 and fails.
      if (n > (UINT64_MAX - digit) / 10)
        fail(std::string(what) + ": frame number '" + std::string(word) + "' is too large");
      n = n * 10 + digit;
    }
    // Also catches 000; leading zeros before another number are accepted, so 007 is frame 7.
    if (n == 0) fail(std::string(what) + ": frame number must be a whole number >= 1, not '" + std::string(word) + "'");
    return n;
  }

  // Seconds since midnight, 0 <= S < 86400, with at most two decimals; read
  // as whole hundredths so that no reading is rounded.
  TimeOfDay clockReading(std::string_view word) const {
    const std::string bad = "clock: reading '" + std::string(word) +
                            "' must be seconds since midnight (0 to 86399.99, at most two decimals)";
    std::size_t i = 0;
    std::int64_t whole = 0;
    while (i < word.size() && word[i] >= '0' && word[i] <= '9') {
      whole = whole * 10 + (word[i] - '0');
      if (whole >= 86400) fail(bad);
      ++i;
    }
    if (i == 0) fail(bad);
    std::int64_t hundredths = 0;
    if (i < word.size()) {
      if (word[i] != '.') fail(bad);
      ++i;
      const std::size_t decimals = word.size() - i;
      if (decimals < 1 || decimals > 2) fail(bad);
      for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') fail(bad);
        hundredths = hundredths * 10 + (word[i] - '0');
      }
      // One decimal counts tenths: 1.5 gives 5, then 50, and the result is 150 hundredths, while
      // 1.05 gives 105.
      if (decimals == 1) hundredths *= 10;
    }
    return TimeOfDay::fromHundredths(whole * 100 + hundredths);
  }

 private:
  void skipBlanks() {
    while (pos_ < line_.size() && isBlank(line_[pos_])) ++pos_;
  }

  // Tries the names first, then a single ASCII character, one UTF-8 character, Code: and Scan:.
  // Whatever matches none of them fails as an unknown key.
  KeyDown keyFromWord(std::string_view word) const {
    for (const NamedKey& k : kNamedKeys)
      if (k.name == word) return k.key;
    if (word.size() == 1 && bareCharacter(static_cast<unsigned char>(word[0])))
      return KeyDown::character(static_cast<std::uint8_t>(word[0]));
    if (word.size() > 1 && static_cast<unsigned char>(word[0]) >= 0x80) {
      // One non-ASCII character written as it is.
      std::size_t p = 0;
      std::optional<char32_t> cp = decodeUtf8(word, p);
      if (cp && p == word.size()) {
        std::optional<unsigned char> c = cp437FromCodePoint(*cp);
        if (!c) fail("key '" + std::string(word) + "' has no code page 437 character");
        return KeyDown::character(*c);
      }
    }
    if (word.substr(0, kCodePrefix.size()) == kCodePrefix) {
      const int n = smallNumber(word, word.substr(kCodePrefix.size()));
      // Code 0 is what keyName takes as the mark of an extended key, so a character cannot have
      // it; Scan:0 is accepted.
      if (n == 0) fail("key '" + std::string(word) + "': a character code must be 1..255");
      return KeyDown::character(static_cast<std::uint8_t>(n));
    }
    if (word.substr(0, kScanPrefix.size()) == kScanPrefix)
      return KeyDown::extended(static_cast<std::uint8_t>(smallNumber(word, word.substr(kScanPrefix.size()))));
    fail("unknown key '" + std::string(word) +
         "' (keys: Right Left Up Down Esc Space Enter Backspace F10 Shift Ctrl Alt, "
         "one printable character, or a \"quoted string\")");
  }

  int smallNumber(std::string_view word, std::string_view digits) const {
    // At most three digits keep n at 999 or less, so the sum cannot overflow before the range
    // test; Code:0065 is refused for its length.
    if (digits.empty() || digits.size() > 3) fail("key '" + std::string(word) + "': number 0..255 expected");
    int n = 0;
    for (char ch : digits) {
      if (ch < '0' || ch > '9') fail("key '" + std::string(word) + "': number 0..255 expected");
      n = n * 10 + (ch - '0');
    }
    if (n > 255) fail("key '" + std::string(word) + "': number 0..255 expected");
    return n;
  }

  // A double-quoted string: each character is one key. \" and \\ stand for
  // the quote and the backslash.
  void readString(std::vector<KeyDown>& keys) {
    // Inside the quotes blanks and # are ordinary characters, so the string is read here and not
    // through nextWord.
    ++pos_;  // opening quote
    for (;;) {
      if (pos_ >= line_.size()) fail("unterminated string (missing closing '\"')");
      const auto c = static_cast<unsigned char>(line_[pos_]);
      if (c == '"') {
        ++pos_;
        break;
      }
      if (c == '\\') {
        if (pos_ + 1 >= line_.size()) fail("unterminated string (missing closing '\"')");
        const char next = line_[pos_ + 1];
        if (next != '"' && next != '\\')
          fail(std::string("unknown escape '\\") + next + "' in string (only \\\" and \\\\)");
        keys.push_back(KeyDown::character(static_cast<std::uint8_t>(next)));
        pos_ += 2;
        continue;
      }
      if (c < 0x20 || c == 0x7F) fail("control character in string (use Enter, Esc, Backspace)");
      if (c < 0x80) {
        keys.push_back(KeyDown::character(c));
        ++pos_;
        continue;
      }
      // decodeUtf8 moves pos_ past the character itself, which is why this branch has no step of
      // its own.
      std::optional<char32_t> cp = decodeUtf8(line_, pos_);
      if (!cp) fail("string is not valid UTF-8");
      std::optional<unsigned char> mapped = cp437FromCodePoint(*cp);
      if (!mapped) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(*cp));
        fail(std::string("character ") + buf + " in string has no code page 437 character");
      }
      keys.push_back(KeyDown::character(*mapped));
    }
    // Without this test "ab"c would pass as three keys; "ab"#note stays valid.
    if (pos_ < line_.size() && !isBlank(line_[pos_]) && line_[pos_] != '#')
      fail("text directly after a closing '\"' (separate keys by blanks)");
  }

  std::string_view line_;
  std::uint64_t number_;
  std::size_t pos_ = 0;
};

}  // namespace

// Looks at the first word only and never throws, so a reader can pass over lines without parsing
// them. The word must end the way nextWord ends one: wait# counts, waiting does not.
ScriptLineKind scriptLineKind(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::size_t i = 0;
  while (i < line.size() && isBlank(line[i])) ++i;
  auto word = [&](std::string_view w) {
    return line.substr(i, w.size()) == w &&
           (i + w.size() == line.size() || isBlank(line[i + w.size()]) || line[i + w.size()] == '#');
  };
  if (word("frame")) return ScriptLineKind::Frame;
  if (word("wait")) return ScriptLineKind::Wait;
  if (word("clock")) return ScriptLineKind::Clock;
  return ScriptLineKind::None;
}

// Resets out first, so one ScriptLine can be reused from line to line and its vectors keep their
// storage. When a key fails, out is left half filled: frame 5 xyz throws with kind and frame
// already set.
void parseScriptLine(std::string_view line, std::uint64_t number, ScriptLine& out) {
  out.kind = ScriptLineKind::None;
  out.frame = 0;
  out.keys.clear();
  out.clocks.clear();
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  LineParser p(line, number);
  if (p.atEnd()) return;  // blank or comment
  const std::string_view command = p.nextWord();
  if (command == "frame") {
    out.kind = ScriptLineKind::Frame;
    out.frame = p.frameNumber("frame");
    p.readKeys(out.keys);
  } else if (command == "wait") {
    out.kind = ScriptLineKind::Wait;
    p.readKeys(out.keys);
  } else if (command == "clock") {
    out.kind = ScriptLineKind::Clock;
    out.frame = p.frameNumber("clock");
    while (!p.atEnd()) out.clocks.push_back(p.clockReading(p.nextWord()));
  } else {
    p.fail("unknown command '" + std::string(command) + "' (expected frame, wait or clock)");
  }
}

void addScriptLine(Script& script, const ScriptLine& line) {
  switch (line.kind) {
    case ScriptLineKind::Frame:
      // A frame without keys gets no map entry, and repeated lines for a frame append in file
      // order: frame 3 a followed by frame 3 b gives a, b.
      if (!line.keys.empty()) {
        std::vector<KeyDown>& into = script.frameKeys[line.frame];
        into.insert(into.end(), line.keys.begin(), line.keys.end());
      }
      break;
    // Stored even without keys, because a wait line's place in the list decides which blocking
    // point it answers.
    case ScriptLineKind::Wait: script.waits.push_back(line.keys); break;
    case ScriptLineKind::Clock:
      if (!line.clocks.empty()) {
        std::vector<TimeOfDay>& into = script.clocks[line.frame];
        into.insert(into.end(), line.clocks.begin(), line.clocks.end());
      }
      break;
    case ScriptLineKind::None: break;
  }
}

Script parseScript(std::string_view text) {
  text = withoutByteOrderMark(text);
  Script script;
  ScriptLine parsed;
  std::uint64_t number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    // Without a final LF, end is the text size, so start lands one past it and the loop stops;
    // with one, no extra empty line is counted.
    start = end + 1;
    parseScriptLine(line, ++number, parsed);
    addScriptLine(script, parsed);
  }
  return script;
}

// The order of the tests matters: names come before plain characters, so a space is written as
// Space and not in quotes. What is left at the end are control codes and 127, such as Code:1.
std::string keyName(const KeyDown& key) {
  if (key.modifierOnly) return "Shift";
  for (const NamedKey& k : kNamedKeys)
    if (sameKey(k.key, key)) return std::string(k.name);
  if (key.code == 0) return std::string(kScanPrefix) + std::to_string(key.scan);
  if (bareCharacter(key.code)) return std::string(1, static_cast<char>(key.code));
  if (quotableCharacter(key.code)) {
    std::string s = "\"";
    appendQuotedChar(s, key.code);
    return s + "\"";
  }
  return std::string(kCodePrefix) + std::to_string(key.code);
}

std::string clockText(const TimeOfDay& t) {
  constexpr std::int64_t kDay = 8640000;
  std::int64_t total = ((static_cast<std::int64_t>(t.hours) * 60 + t.minutes) * 60 + t.seconds) * 100 + t.hundredths;
  // Wraps the time into one day of 24 * 60 * 60 * 100 hundredths. 24:00 becomes 0.00, and since %
  // keeps the sign in C++, a time one hundredth before midnight gives -1, then 8639999, written
  // 86399.99.
  total %= kDay;
  if (total < 0) total += kDay;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld.%02lld", static_cast<long long>(total / 100),
                static_cast<long long>(total % 100));
  return buf;
}

std::string formatKeys(const std::vector<KeyDown>& keys) {
  // Runs of two or more plain characters become one quoted string (a typed
  // file name reads as "kurs1.dat"); every other key is written by its name.
  auto plain = [](const KeyDown& k) { return !k.modifierOnly && k.code != 0 && quotableCharacter(k.code); };
  std::string out;
  std::size_t i = 0;
  while (i < keys.size()) {
    if (!out.empty()) out += ' ';
    std::size_t j = i;
    while (j < keys.size() && plain(keys[j])) ++j;
    // A run of one goes through keyName like any other key. Right, a, b, Enter becomes Right "ab"
    // Enter, while a lone a stays bare and a lone space becomes Space.
    if (j - i >= 2) {
      out += '"';
      for (; i < j; ++i) appendQuotedChar(out, keys[i].code);
      out += '"';
    } else {
      out += keyName(keys[i]);
      ++i;
    }
  }
  return out;
}

}  // namespace marevol
