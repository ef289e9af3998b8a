// The note-string language: turns a melody into tones and silences.
#pragma once

#include <string_view>
#include <vector>

namespace marevol {

struct MelodySettings {
  int tempo = 120;  // quarter notes per minute
  int length = 4;   // 4 = quarter note
  int octave = 4;
  int articulation = 7;  // eighths of the note that sound: 8 legato, 7 normal, 6 staccato
  bool foreground = true;
};

// One part of a melody: a tone of `hz` (0: silence) lasting `ticks` ticks of the
// 1193180/2048 Hz playing clock.
struct MelodyPart {
  int hz = 0;
  long ticks = 0;
  double seconds() const { return static_cast<double>(ticks) * 2048.0 / 1193180.0; }
};

// Interprets a note string; settings changes persist in `settings`. Ends the
// program with "Illegal function call" (FatalError) on a bad command or value.
std::vector<MelodyPart> interpretMelody(std::string_view notes, MelodySettings& settings);

}  // namespace marevol
