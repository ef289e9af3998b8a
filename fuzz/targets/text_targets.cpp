// Fuzz targets for the text languages: turtle strings, numbers, note strings
// and input scripts.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/targets/fuzz_targets.hpp"
#include "machine/fatal.hpp"
#include "machine/melody.hpp"
#include "machine/screen.hpp"
#include "machine/service.hpp"
#include "machine/turtle.hpp"
#include "platform/script.hpp"
#include "platform/script_file.hpp"
#include "state/number_reader.hpp"
#include "support/temp_dir.hpp"

namespace marevol::fuzz {

namespace {

// The view borrows the input without copying it, so it and every piece cut from it last only as
// long as `data`. The explicit size keeps zero bytes inside the text.
std::string_view asText(const std::uint8_t* data, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// The input cut at its zero bytes.
std::vector<std::string_view> pieces(std::string_view text) {
  // There is one more piece than there are zero bytes, and empty pieces are kept: "A", zero, zero,
  // "B" gives "A", "" and "B", and an empty input gives a single empty piece.
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t z = text.find('\0', start);
    out.push_back(text.substr(start, z == std::string_view::npos ? std::string_view::npos : z - start));
    if (z == std::string_view::npos) return out;
    start = z + 1;
  }
}

// Checks a property; the message is built only when it fails.
#define FUZZ_REQUIRE(condition, message)                \
  do {                                                  \
    if (!(condition)) throw PropertyViolation(message); \
  } while (false)

// Quotes a text for a message so that every byte can be told apart: the quote, the backslash and
// bytes outside 0x20..0x7E become \xNN, a newline for instance \x0A. The loop variable is unsigned
// because a negative char would be widened and print as FFFFFFxx.
std::string show(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out + "\"";
}

// Nine significant digits are enough to tell any two different single-precision values apart, so a
// message about two unequal readings never shows the same number twice.
std::string floatText(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

// --- numbers ---

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A plain decimal number that the C library reads the same way: sign, digits,
// point and digits (at least one digit in all), an E or D exponent with digits.
// Returns the text in the C library's notation, or "" for any other text.
std::string plainDecimal(std::string_view t) {
  // One pass from left to right, where `i` only moves on over characters the grammar accepts.
  // "-1.5d3" comes out as "-1.5E3", while "." and "1E+" give "".
  std::size_t i = 0;
  std::string out;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) out += t[i++];
  std::size_t digits = 0;
  while (i < t.size() && isDigit(t[i])) out += t[i++], ++digits;
  if (i < t.size() && t[i] == '.') {
    out += t[i++];
    while (i < t.size() && isDigit(t[i])) out += t[i++], ++digits;
  }
  if (digits == 0) return "";
  // The C library knows no D exponent, so either letter is written out as E.
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
    out += 'E';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) out += t[i++];
    std::size_t expDigits = 0;
    while (i < t.size() && isDigit(t[i])) out += t[i++], ++expDigits;
    // strtof would read "1E" as 1 and ignore the rest. Such text gets no expected value here,
    // since the C library is no yardstick for it.
    if (expDigits == 0) return "";
  }
  // Anything left over, even a trailing space, means the text is not a plain number.
  return i == t.size() ? out : "";
}

// The exact value of &H / &O digits that fit in 64 bits, or -1.
long double plainWhole(std::string_view t) {
  // No result is negative, so -1 is free to mean that the text has another form. At least one
  // digit must follow the two prefix characters.
  if (t.size() < 3 || t[0] != '&') return -1;
  const char kind = t[1];
  int base = 0;
  if (kind == 'H' || kind == 'h')
    base = 16;
  else if (kind == 'O' || kind == 'o')
    base = 8;
  else
    return -1;
  const std::string digits(t.substr(2));
  // 15 hexadecimal or 20 octal digits are at most 60 bits, so strtoull below cannot overflow.
  // Longer texts are left out even when leading zeros would make them fit.
  if (digits.size() > (base == 16 ? 15u : 20u)) return -1;
  for (char c : digits) {
    const bool ok = base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '7');
    if (!ok) return -1;
  }
  // Every digit has been checked against the base, so strtoull consumes the whole string: "&H1F"
  // gives 31 and "&O17" gives 15.
  return static_cast<long double>(std::strtoull(digits.c_str(), nullptr, base));
}

}  // namespace

// Draws each string directly on `screen` and through the cache on `cached`, compares the two after
// every string, and checks the pixels once at the end. Both screens live across the strings, so a
// later string starts from the pen, scale and colour the earlier ones left.
int fuzzTurtle(const std::uint8_t* data, std::size_t size) {
  Screen screen;
  screen.setGraphicsMode();
  // The same strings drawn through the turtle cache (each twice, so that the
  // second comes from the cache) must leave exactly the same screen and pen.
  Screen cached;
  cached.setGraphicsMode();
  TurtleCache cache;
  for (std::string_view commands : pieces(asText(data, size))) {
    // Stays empty when the string was drawn to its end, and otherwise holds the fatal text that
    // both cached passes must reproduce.
    std::string fatal;
    try {
      interpretTurtle(screen, commands);
    } catch (const FatalError& e) {
      fatal = e.what();
    }
    for (int pass = 0; pass < 2; ++pass) {
      // Each pass draws on a fresh copy of the state before this string, so both have the same
      // starting point as the direct drawing. Drawing both on `cached` itself would apply relative
      // moves twice.
      Screen again = cached;
      std::string cachedFatal;
      try {
        drawTurtle(again, cache, commands);
      } catch (const FatalError& e) {
        cachedFatal = e.what();
      }
      // Only the second pass is carried on to the next string. If it differs from the direct
      // drawing, the check below throws before it is used.
      if (pass == 1) cached = again;
      // This also runs after a fatal error, so whatever was drawn before the error must match as
      // well.
      FUZZ_REQUIRE(std::equal(screen.pixels(), screen.pixels() + kScreenWidth * kScreenHeight, again.pixels()) &&
                       screen.cursor() == again.cursor() && screen.turtle().rx == again.turtle().rx &&
                       screen.turtle().ry == again.turtle().ry && screen.turtle().scale == again.turtle().scale &&
                       screen.turtle().turned == again.turtle().turned && screen.turtle().c == again.turtle().c &&
                       screen.turtle().ky == again.turtle().ky && screen.drawingColour() == again.drawingColour() &&
                       fatal == cachedFatal,
                   "the cached turtle string differs from the direct one: " + show(commands));
    }
    if (!fatal.empty()) {
      FUZZ_REQUIRE(fatal == kIllegalFunctionCall, "turtle fatal error: " + fatal);
      break;  // the program would end here
    }
    const int scale = screen.turtle().scale;
    FUZZ_REQUIRE(scale >= 0 && scale <= 255, "turtle scale " + std::to_string(scale));
    FUZZ_REQUIRE(screen.drawingColour() >= 0 && screen.drawingColour() <= 15,
                 "drawing colour " + std::to_string(screen.drawingColour()));
  }
  // Every pixel a colour number 0..15: no bit above the low four is set in
  // any of them (eight pixels at a time, to keep the check cheap).
  std::uint64_t bits = 0;
  const std::uint8_t* px = screen.pixels();
  // Each step reads eight bytes, so the pixel count must be a multiple of eight, or the last read
  // would pass the end of the buffer.
  for (std::size_t n = 0; n < std::size_t{kScreenWidth} * kScreenHeight; n += 8) {
    std::uint64_t word;
    // Copied rather than read through a cast pointer, because the pixel buffer need not be aligned
    // for a 64-bit read.
    std::memcpy(&word, px + n, sizeof word);
    bits |= word;
  }
  // The OR keeps any high bit seen in any pixel: a pixel of 0x1F leaves 0x10 under the mask. The
  // mask is the same for every byte, so byte order does not matter.
  FUZZ_REQUIRE((bits & 0xF0F0F0F0F0F0F0F0ull) == 0, "a pixel holds a colour number above 15");
  return 0;
}

// The two readers are compared first, then the result's range. Where the text has a form with an
// independently known value, that value is compared too; other text gets only the general checks.
int fuzzNumberText(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = asText(data, size);
  const NumberReading whole = readNumberText(text);

  NumberScanner scanner;
  for (unsigned char c : text) scanner.feed(c);
  const NumberReading fed = scanner.result();
  // The bits compared through copies: not every C++ library has std::bit_cast.
  std::uint32_t wholeBits = 0, fedBits = 0;
  std::memcpy(&wholeBits, &whole.value, sizeof wholeBits);
  std::memcpy(&fedBits, &fed.value, sizeof fedBits);
  // Comparing bits rather than values also tells 0 from -0, which == treats as equal.
  FUZZ_REQUIRE(wholeBits == fedBits && whole.overflow == fed.overflow,
               "readers disagree on " + show(text) + ": " + floatText(whole.value) + " and " + floatText(fed.value));

  FUZZ_REQUIRE(std::isfinite(whole.value), "not finite: " + show(text));
  if (whole.overflow) {
    // The magnitude is compared, so an overflow may give the largest value with either sign.
    FUZZ_REQUIRE(std::fabs(whole.value) == FLT_MAX, "overflow without the largest value: " + show(text));
  } else if (whole.value == 0) {
    FUZZ_REQUIRE(!std::signbit(whole.value), "negative zero from " + show(text));
  }

  const std::string decimal = plainDecimal(text);
  if (!decimal.empty()) {
    errno = 0;
    const float expected = std::strtof(decimal.c_str(), nullptr);
    // The C library answers infinity where the reader gives the largest value and sets its flag,
    // so for a text such as "1E39" only the flag is compared.
    if (std::isinf(expected)) {
      FUZZ_REQUIRE(whole.overflow, "no overflow for " + show(text));
    } else {
      FUZZ_REQUIRE(!whole.overflow, "overflow for " + show(text));
      // No tolerance is allowed: the reader must round to the very same single-precision value as
      // strtof.
      FUZZ_REQUIRE(whole.value == (expected == 0 ? 0.0f : expected),
                   "value of " + show(text) + ": " + floatText(whole.value) + ", expected " + floatText(expected));
    }
  }
  const long double exact = plainWhole(text);
  if (exact >= 0) {
    // The digits count as unsigned: "&HFFFF" must read as 65535, not as -1. Values too long for
    // single precision are expected rounded by the cast.
    FUZZ_REQUIRE(!whole.overflow && whole.value == static_cast<float>(exact),
                 "value of " + show(text) + ": " + floatText(whole.value));
  }

  // The command line is read this way: normalised, then converted.
  const NumberReading line = readNumberText(Service::normaliseCommandLine(text));
  // Normalising may change the text, so this reading is not compared with the earlier one and only
  // has to be finite.
  FUZZ_REQUIRE(std::isfinite(line.value), "command line not finite: " + show(text));
  return 0;
}

int fuzzMelody(const std::uint8_t* data, std::size_t size) {
  // Shared by all pieces, so each string begins with the settings the previous one left.
  MelodySettings settings;
  for (std::string_view notes : pieces(asText(data, size))) {
    bool refused = false;
    // A refused string never reaches the assignment, so `parts` stays empty and only the settings
    // are checked for it.
    std::vector<MelodyPart> parts;
    try {
      parts = interpretMelody(notes, settings);
    } catch (const FatalError& e) {
      FUZZ_REQUIRE(std::string(e.what()) == kIllegalFunctionCall, std::string("melody fatal error: ") + e.what());
      refused = true;
    }
    for (const MelodyPart& p : parts) {
      // A part of 0 Hz is a silence; it still needs a positive length.
      FUZZ_REQUIRE(p.hz == 0 || (p.hz >= 65 && p.hz <= 7902), "tone of " + std::to_string(p.hz) + " Hz");
      FUZZ_REQUIRE(p.ticks > 0, "part of " + std::to_string(p.ticks) + " ticks");
    }
    FUZZ_REQUIRE(settings.tempo >= 32 && settings.tempo <= 255, "tempo " + std::to_string(settings.tempo));
    FUZZ_REQUIRE(settings.length >= 1 && settings.length <= 64, "length " + std::to_string(settings.length));
    FUZZ_REQUIRE(settings.octave >= 0 && settings.octave <= 6, "octave " + std::to_string(settings.octave));
    FUZZ_REQUIRE(settings.articulation >= 6 && settings.articulation <= 8,
                 "articulation " + std::to_string(settings.articulation));
    if (refused) break;
  }
  return 0;
}

namespace {

// Order counts, and so does `modifierOnly`: without it a lone modifier would equal a key with code
// 0 and scan 0.
bool sameKeys(const std::vector<KeyDown>& a, const std::vector<KeyDown>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (a[k].code != b[k].code || a[k].scan != b[k].scan || a[k].modifierOnly != b[k].modifierOnly) return false;
  return true;
}

bool sameTime(const TimeOfDay& a, const TimeOfDay& b) {
  return a.hours == b.hours && a.minutes == b.minutes && a.seconds == b.seconds && a.hundredths == b.hundredths;
}

}  // namespace

// Takes the input through three stages: parsing it, parsing its written form again, and reading
// the raw input back from a file. A refusal at the first stage ends the run once its line number
// is checked.
int fuzzScript(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = asText(data, size);
  Script script;
  try {
    script = parseScript(text);
  } catch (const ScriptError& e) {
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    FUZZ_REQUIRE(e.line() >= 1 && static_cast<std::size_t>(e.line()) <= lines,
                 "error names line " + std::to_string(e.line()) + " of " + std::to_string(lines));
    return 0;
  }

  // Written back as a recording writes it, the script reads the same.
  std::string written;
  for (const auto& [frame, keys] : script.frameKeys)
    written += "frame " + std::to_string(frame) + " " + formatKeys(keys) + "\n";
  for (const auto& keys : script.waits) written += "wait " + formatKeys(keys) + "\n";
  // All readings of a frame go on one line in their order. Lines are regrouped by kind here, so
  // how kinds were mixed in the input is not part of this comparison.
  for (const auto& [frame, readings] : script.clocks) {
    written += "clock " + std::to_string(frame);
    for (const TimeOfDay& t : readings) written += " " + clockText(t);
    written += "\n";
  }
  Script again;
  try {
    again = parseScript(written);
  } catch (const ScriptError& e) {
    throw PropertyViolation(std::string("written script does not parse: ") + e.what() + "\n" + written);
  }
  // The equal sizes checked here also keep the index into `again.waits` below within bounds.
  FUZZ_REQUIRE(again.frameKeys.size() == script.frameKeys.size() && again.waits.size() == script.waits.size() &&
                   again.clocks.size() == script.clocks.size(),
               "written script has other lines:\n" + written);
  for (const auto& [frame, keys] : script.frameKeys)
    FUZZ_REQUIRE(again.frameKeys.count(frame) && sameKeys(again.frameKeys[frame], keys),
                 "keys of frame " + std::to_string(frame) + " differ:\n" + written);
  for (std::size_t k = 0; k < script.waits.size(); ++k)
    FUZZ_REQUIRE(sameKeys(again.waits[k], script.waits[k]),
                 "keys of wait " + std::to_string(k + 1) + " differ:\n" + written);
  for (const auto& [frame, readings] : script.clocks) {
    const auto& back = again.clocks[frame];
    FUZZ_REQUIRE(back.size() == readings.size(), "clock readings of frame " + std::to_string(frame) + " differ");
    for (std::size_t k = 0; k < readings.size(); ++k)
      FUZZ_REQUIRE(sameTime(back[k], readings[k]),
                   "clock reading of frame " + std::to_string(frame) + " differs:\n" + written);
  }

  // Read from a file as a run reads it (streamed when its frame lines are in
  // order), the script hands a run what the script in memory hands it: the
  // frames it names, in order, with a wait asked after each.
  static const support::TempDir dir("marevol-fuzz-script");
  // The file gets the raw input, not `written`, so the file reader meets the original order and
  // layout of the lines.
  const std::string path = dir.write("s.script", std::string(text)).string();
  ScriptFileInfo info;
  std::unique_ptr<ScriptSource> file;
  try {
    file = openScriptFile(path, info);
  } catch (const ScriptFileError& e) {
    // Only a line too long for a script file is refused beyond parseScript.
    FUZZ_REQUIRE(std::string(e.what()).find("is longer than") != std::string::npos,
                 std::string("script file refused: ") + e.what());
    return 0;
  }
  ScriptInMemory memory(script);
  // Key frames and clock frames are merged, sorted and freed of duplicates, so each frame is asked
  // for once and in rising order: keys at 3 and 9 with clocks at 3 and 5 give 3, 5, 9.
  std::vector<std::uint64_t> frames;
  for (const auto& entry : script.frameKeys) frames.push_back(entry.first);
  for (const auto& entry : script.clocks) frames.push_back(entry.first);
  std::sort(frames.begin(), frames.end());
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  std::vector<KeyDown> k1, k2;
  std::vector<TimeOfDay> c1, c2;
  auto sameClocks = [](const std::vector<TimeOfDay>& a, const std::vector<TimeOfDay>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameTime);
  };
  for (const std::uint64_t f : frames) {
    file->frameEvents(f, k1, c1);
    memory.frameEvents(f, k2, c2);
    FUZZ_REQUIRE(sameKeys(k1, k2) && sameClocks(c1, c2),
                 "the file hands out frame " + std::to_string(f) + " otherwise");
    // Both sources are asked in every round, in variables of their own, so that neither falls
    // behind the other in its waits.
    const bool w1 = file->nextWait(k1), w2 = memory.nextWait(k2);
    FUZZ_REQUIRE(w1 == w2 && sameKeys(k1, k2), "the file hands out a wait otherwise");
  }
  // Drains the waits left after the last frame. The check before the exit makes both sources run
  // out at the same call.
  for (;;) {
    const bool w1 = file->nextWait(k1), w2 = memory.nextWait(k2);
    FUZZ_REQUIRE(w1 == w2 && sameKeys(k1, k2), "the file hands out a later wait otherwise");
    if (!w1) break;
  }
  return 0;
}

}  // namespace marevol::fuzz

#undef FUZZ_REQUIRE
