// Fuzz target bodies. Each takes one input and runs one outside input through
// the code that reads it. They are linked into the libFuzzer executables
// (fuzz/entry/*.cpp) and into the test suite, which runs them over the kept
// corpora and regression inputs.
//
// An outcome that the program itself handles (a fatal report shown by the
// game, a refused script line) is an accepted end of a run. A broken property
// (two readers of the same number disagree, a value outside its range, a
// script that does not read back as it was written) throws PropertyViolation,
// which is not caught by the libFuzzer wrapper and so is reported as a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace marevol::fuzz {

class PropertyViolation : public std::logic_error {
 public:
  explicit PropertyViolation(const std::string& what) : std::logic_error(what) {}
};

// A whole course file, played headless. The bytes are the file; the bytes
// after its first Ctrl-Z (which the game never reads) steer the run: the key
// at the title, an optional F10 answer, the command-line text, the start time
// and the keys of each frame. Without a Ctrl-Z the steering bytes are derived
// from a hash of the input. Two runs: the game as the program runs it, with a
// frame limit; then a run that loads every course of the file in turn and
// plays a few frames of each.
int fuzzCourseFile(const std::uint8_t* data, std::size_t size);

// Turtle command strings on a fresh screen: the input split at zero bytes
// into strings drawn one after another (turn and scale carry over).
int fuzzTurtle(const std::uint8_t* data, std::size_t size);

// The number reader of the command line and the course file: the whole-text
// reader and the one fed a character at a time must agree, and the result
// must be a finite single-precision value (an overflow gives the largest one).
int fuzzNumberText(const std::uint8_t* data, std::size_t size);

// Note strings: the parts must be tones or silences of positive length and
// the settings must stay in their ranges, also after a refused command.
int fuzzMelody(const std::uint8_t* data, std::size_t size);

// Input scripts (and replay files): a parsed script, written back line by line,
// must parse to the same keys and clock readings.
int fuzzScript(const std::uint8_t* data, std::size_t size);

// The game program's options: the input split at zero bytes is the command
// line. A refusal must name what is wrong in text without control bytes; what
// is taken must lie in the documented ranges.
int fuzzOptions(const std::uint8_t* data, std::size_t size);

// marevol-course check on arbitrary bytes as a course file: the check agrees
// with the game's loader, its problems lie in the file and in order, and its
// reports can be written.
int fuzzCourseCheck(const std::uint8_t* data, std::size_t size);

}  // namespace marevol::fuzz
