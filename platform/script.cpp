#include "platform/script.hpp"

#include <array>
#include <cstdio>
#include <optional>

namespace marevol {

// ---------------------------------------------------------------------------
// Code page 437 <-> UTF-8. The game's texts are code page 437; scripts and the
// text echo on standard output are UTF-8. These two functions are also used by
// the service's text echo (declared there).

namespace {

// Unicode code points of the code page 437 glyphs 0x00..0x1F (0x00 shows blank).
constexpr std::array<char32_t, 32> kLowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Unicode code points of the code page 437 characters 0x80..0xFF.
constexpr std::array<char32_t, 128> kHighGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

char32_t cp437CodePoint(unsigned char c) {
  if (c < 0x20) return kLowGlyphs[c];
  if (c == 0x7F) return 0x2302;
  if (c < 0x80) return c;
  return kHighGlyphs[c - 0x80];
}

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

}  // namespace

std::string cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (unsigned char c : cp437) appendUtf8(out, cp437CodePoint(c));
  return out;
}

namespace {

// The code page 437 character of a Unicode code point among the printable
// characters (0x20..0x7E, 0x80..0xFF), or nothing.
std::optional<unsigned char> cp437FromCodePoint(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<unsigned char>(cp);
  for (std::size_t i = 0; i < kHighGlyphs.size(); ++i)
    if (kHighGlyphs[i] == cp) return static_cast<unsigned char>(0x80 + i);
  return std::nullopt;
}

// Decodes one UTF-8 sequence at `pos`; advances `pos`. Nothing for a malformed,
// overlong or truncated sequence.
std::optional<char32_t> decodeUtf8(std::string_view s, std::size_t& pos) {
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
  if (pos + static_cast<std::size_t>(extra) >= s.size()) return std::nullopt;
  for (int i = 1; i <= extra; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + static_cast<std::size_t>(i)]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  pos += static_cast<std::size_t>(extra) + 1;
  return cp;
}

// ---------------------------------------------------------------------------
// Key names.

struct NamedKey {
  std::string_view name;
  KeyDown key;
};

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

class LineParser {
 public:
  LineParser(std::string_view line, int number) : line_(line), number_(number) {}

  [[noreturn]] void fail(const std::string& message) const { throw ScriptError(number_, message); }

  // Next word (up to a blank, a comment or the end). Quoted strings are taken
  // by nextKeys. Empty at the end of the line.
  std::string_view nextWord() {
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
      if (ch < '0' || ch > '9') fail(std::string(what) + ": frame number must be a whole number >= 1, not '" + std::string(word) + "'");
      const auto digit = static_cast<std::uint64_t>(ch - '0');
      if (n > (UINT64_MAX - digit) / 10) fail(std::string(what) + ": frame number '" + std::string(word) + "' is too large");
      n = n * 10 + digit;
    }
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
      if (decimals == 1) hundredths *= 10;
    }
    const std::int64_t total = whole * 100 + hundredths;
    TimeOfDay t;
    t.hours = static_cast<int>(total / 360000);
    t.minutes = static_cast<int>(total / 6000 % 60);
    t.seconds = static_cast<int>(total / 100 % 60);
    t.hundredths = static_cast<int>(total % 100);
    return t;
  }

 private:
  void skipBlanks() {
    while (pos_ < line_.size() && isBlank(line_[pos_])) ++pos_;
  }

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
        if (next != '"' && next != '\\') fail(std::string("unknown escape '\\") + next + "' in string (only \\\" and \\\\)");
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
    if (pos_ < line_.size() && !isBlank(line_[pos_]) && line_[pos_] != '#')
      fail("text directly after a closing '\"' (separate keys by blanks)");
  }

  std::string_view line_;
  int number_;
  std::size_t pos_ = 0;
};

}  // namespace

Script parseScript(std::string_view text) {
  Script script;
  int number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    LineParser p(line, number);
    if (p.atEnd()) continue;  // blank or comment
    const std::string_view command = p.nextWord();
    if (command == "frame") {
      const std::uint64_t frame = p.frameNumber("frame");
      std::vector<KeyDown> keys;
      p.readKeys(keys);
      if (!keys.empty()) {
        std::vector<KeyDown>& into = script.frameKeys[frame];
        into.insert(into.end(), keys.begin(), keys.end());
      }
    } else if (command == "wait") {
      std::vector<KeyDown> keys;
      p.readKeys(keys);
      script.waits.push_back(std::move(keys));
    } else if (command == "clock") {
      const std::uint64_t frame = p.frameNumber("clock");
      std::vector<TimeOfDay> readings;
      while (!p.atEnd()) readings.push_back(p.clockReading(p.nextWord()));
      if (!readings.empty()) {
        std::vector<TimeOfDay>& into = script.clocks[frame];
        into.insert(into.end(), readings.begin(), readings.end());
      }
    } else {
      p.fail("unknown command '" + std::string(command) + "' (expected frame, wait or clock)");
    }
  }
  return script;
}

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
  std::int64_t total =
      ((static_cast<std::int64_t>(t.hours) * 60 + t.minutes) * 60 + t.seconds) * 100 + t.hundredths;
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
