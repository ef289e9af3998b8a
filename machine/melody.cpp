#include "machine/melody.hpp"

#include <array>
#include <cstdint>
#include <utility>

#include "machine/fatal.hpp"

namespace marevol {

namespace {

// Equal-tempered frequencies of octave 6, c to b; lower octaves halve them.
constexpr std::array<int, 12> kOctave6Hz = {4186, 4435, 4699, 4978, 5274, 5588, 5920, 6272, 6645, 7040, 7459, 7902};
// Semitone of each note letter a..g within its octave (c = 0).
constexpr std::array<int, 7> kLetterSemitone = {9, 11, 0, 2, 4, 5, 7};

constexpr int kHighestOctave = 6;
constexpr int kHighestNote = 84;  // seven octaves of twelve notes, 1 = c of octave 0
// Units beyond which a duration is not worth tracking exactly (about 3 hours).
constexpr std::int64_t kLongestUnits = 4'000'000;

[[noreturn]] void refuse() { throw FatalError(kIllegalFunctionCall); }

char upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }
bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Frequency of note number 1..84, rounded to whole hertz with halves up.
int noteHz(int note) {
  int octave = (note - 1) / 12;
  int semitone = (note - 1) % 12;
  int shift = kHighestOctave - octave;
  int hz = kOctave6Hz[static_cast<std::size_t>(semitone)];
  if (shift == 0) return hz;
  return (hz + (1 << (shift - 1))) >> shift;
}

// Duration units become ticks of the playing clock: a unit is 3/2 tick.
long unitsToTicks(std::int64_t units) { return static_cast<long>(units + units / 2); }

class MelodyInterpreter {
 public:
  MelodyInterpreter(std::string_view text, MelodySettings& settings) : text_(text), s_(settings) {}

  std::vector<MelodyPart> run() {
    while (true) {
      skipBlanks();
      if (atEnd()) break;
      char cmd = upper(text_[pos_++]);
      switch (cmd) {
        case 'A':
        case 'B':
        case 'C':
        case 'D':
        case 'E':
        case 'F':
        case 'G': letterNote(cmd); break;
        case 'N': {
          int n = required(0, kHighestNote);
          int dotCount = dots();
          if (n == 0) {
            rest(s_.length, dotCount);
          } else {
            tone(n, s_.length, dotCount);
          }
          break;
        }
        case 'P': {
          int len = required(1, 64);
          rest(len, dots());
          break;
        }
        case 'O': s_.octave = required(0, kHighestOctave); break;
        case '<':
          if (s_.octave > 0) --s_.octave;
          break;
        case '>':
          if (s_.octave < kHighestOctave) ++s_.octave;
          break;
        case 'L': s_.length = required(1, 64); break;
        case 'T': s_.tempo = required(32, 255); break;
        case 'M': mode(); break;
        default:
          // Includes "X": note strings given by reference are not supported.
          refuse();
      }
    }
    return std::move(parts_);
  }

 private:
  bool atEnd() const { return pos_ >= text_.size(); }
  void skipBlanks() {
    while (!atEnd() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  bool digitFollows() {
    skipBlanks();
    return !atEnd() && isDigit(text_[pos_]);
  }
  // Digits; anything above `hi` is out of range however long it is.
  int digitsValue(int lo, int hi) {
    long value = 0;
    while (!atEnd() && isDigit(text_[pos_])) {
      value = value * 10 + (text_[pos_] - '0');
      if (value > hi) refuse();
      ++pos_;
    }
    if (value < lo) refuse();
    return static_cast<int>(value);
  }
  int required(int lo, int hi) {
    if (!digitFollows()) refuse();
    return digitsValue(lo, hi);
  }
  int dots() {
    int n = 0;
    while (true) {
      skipBlanks();
      if (atEnd() || text_[pos_] != '.') return n;
      ++pos_;
      ++n;
    }
  }

  // A note letter with its optional accidental, length and dots.
  void letterNote(char letter) {
    int note = s_.octave * 12 + kLetterSemitone[static_cast<std::size_t>(letter - 'A')] + 1;
    skipBlanks();
    if (!atEnd()) {
      char ch = text_[pos_];
      if (ch == '#' || ch == '+') {
        ++note;
        ++pos_;
      } else if (ch == '-') {
        --note;
        ++pos_;
      }
    }
    if (note < 1 || note > kHighestNote) refuse();
    int len = digitFollows() ? digitsValue(1, 64) : s_.length;
    tone(note, len, dots());
  }

  // Units of a note of length `len` (4 = quarter) with `dotCount` dots, each of
  // which adds half of the duration before it.
  std::int64_t units(int len, int dotCount) const {
    std::int64_t d = 96000 / (static_cast<std::int64_t>(s_.tempo) * len);
    for (int i = 0; i < dotCount && d < kLongestUnits; ++i) d += d / 2;
    return d;
  }

  void tone(int note, int len, int dotCount) {
    std::int64_t d = units(len, dotCount);
    std::int64_t sounding = d * s_.articulation / 8;
    std::int64_t silent = d * (8 - s_.articulation) / 8;
    add(noteHz(note), sounding);
    add(0, silent);
  }

  void rest(int len, int dotCount) { add(0, units(len, dotCount)); }

  void add(int hz, std::int64_t u) {
    if (u <= 0) return;
    parts_.push_back(MelodyPart{hz, unitsToTicks(u)});
  }

  void mode() {
    skipBlanks();
    if (atEnd()) refuse();
    switch (upper(text_[pos_++])) {
      case 'N': s_.articulation = 7; break;
      case 'L': s_.articulation = 8; break;
      case 'S': s_.articulation = 6; break;
      case 'F': s_.foreground = true; break;
      case 'B': s_.foreground = false; break;
      default: refuse();
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  MelodySettings& s_;
  std::vector<MelodyPart> parts_;
};

}  // namespace

std::vector<MelodyPart> interpretMelody(std::string_view notes, MelodySettings& settings) {
  return MelodyInterpreter(notes, settings).run();
}

}  // namespace marevol
