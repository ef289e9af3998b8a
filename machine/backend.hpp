// What a platform supplies to the presentation service: showing the frame
// buffer, key-down events, the time of day, tick waits and tones. The headless
// backend and the desktop backend both implement this interface.
#pragma once

#include <cstdint>
#include <string>

#include "machine/screen.hpp"

namespace marevol {

// One key-down event. A key with a character has code != 0 and gives that one
// character; an extended key has code 0 and its scan code. Shift, Ctrl and Alt
// alone are modifier-only: they end a timed wait but give no key text.
struct KeyDown {
  std::uint8_t code = 0;
  std::uint8_t scan = 0;
  bool modifierOnly = false;

  static constexpr KeyDown character(std::uint8_t c) { return KeyDown{c, 0, false}; }
  static constexpr KeyDown extended(std::uint8_t s) { return KeyDown{0, s, false}; }
  static constexpr KeyDown modifier() { return KeyDown{0, 0, true}; }
  bool isF10() const { return !modifierOnly && code == 0 && scan == kScanF10; }

  static constexpr std::uint8_t kScanUp = 72;
  static constexpr std::uint8_t kScanDown = 80;
  static constexpr std::uint8_t kScanLeft = 75;
  static constexpr std::uint8_t kScanRight = 77;
  static constexpr std::uint8_t kScanF10 = 68;
};

// Receives key-down events from the backend (the service's keyboard).
class KeySink {
 public:
  virtual ~KeySink() = default;
  virtual void keyDown(const KeyDown& key) = 0;
};

// Hands a backend's queued keys to the sink in order and empties the queue;
// false when there were none. Keys leave the queue one at a time, so that none
// is handed over twice if the sink throws.
template <class KeyQueue>
bool handQueuedKeys(KeyQueue& keys, KeySink& sink) {
  if (keys.empty()) return false;
  while (!keys.empty()) {
    const KeyDown key = keys.front();
    keys.pop_front();
    sink.keyDown(key);
  }
  return true;
}

// Time of day as the platform's clock gives it.
struct TimeOfDay {
  int hours = 0, minutes = 0, seconds = 0, hundredths = 0;

  // The time `total` hundredths of a second after midnight (0..8639999).
  static constexpr TimeOfDay fromHundredths(std::int64_t total) {
    return TimeOfDay{static_cast<int>(total / 360000), static_cast<int>(total / 6000 % 60),
                     static_cast<int>(total / 100 % 60), static_cast<int>(total % 100)};
  }
};

// The kinds of blocking point; a script-driven backend takes one input line per
// blocking point, a desktop backend waits for real input.
enum class WaitKind {
  Timed,      // waitSeconds: ends after its ticks or at the first key-down
  KeyPress,   // end-of-game pause or fatal report: ends at the first key-down
  LineInput,  // readLine needs a key: ends at the first key-down
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Shows the frame buffer through its palette. Called when a frame is complete
  // and whenever the program is about to block.
  virtual void present(const Screen& screen) = 0;

  // A race frame begins (frames are numbered 1, 2, 3, ... over the whole run).
  virtual void beginFrame(std::uint64_t frame) = 0;
  // The busy-wait of the current frame made this many passes.
  virtual void busyWait(std::uint64_t passes) = 0;
  // The key poll of the current frame is about to read keys: hand over every
  // key-down that has arrived since the last delivery.
  virtual void deliverKeys(KeySink& sink) = 0;

  // The time of day (hundredths), as read by the game's clock.
  virtual TimeOfDay timeOfDay() = 0;

  // Blocks for up to `ticks` clock ticks (18.2 Hz; ticks < 0: without limit),
  // handing every key-down to `sink` as it arrives. Returns as soon as a key
  // went down during the wait (true), or when the ticks have passed (false).
  virtual bool waitTicks(std::int64_t ticks, WaitKind kind, KeySink& sink) = 0;

  // A square-wave tone of `hz` (0: silence) for `seconds`; blocks until it has
  // ended. Key-downs that arrive meanwhile are kept for later delivery.
  virtual void playTone(int hz, double seconds) = 0;

  // The platform's short warning beep; returns at once.
  virtual void bell() = 0;

  // True when a line of printed text should also go to standard output.
  virtual bool echoText() const { return false; }

  // The program is ending: writes what the backend itself writes at the end
  // (a window's exit screenshot). False when any file the backend wrote
  // during the run could not be written (each failure was reported on
  // standard error when it happened).
  virtual bool outputsFinished() { return true; }

  // A short note for the player beside the picture, never in it (a window
  // shows it in its title for a while: a course's time). Told by the
  // program's top level, never by the game; backends without such a place
  // let it go.
  virtual void showNote(const std::string& note) { (void)note; }
};

}  // namespace marevol
