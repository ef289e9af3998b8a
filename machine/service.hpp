// The presentation service: the one object the game talks to. It owns the
// screen (with the turtle), the keyboard buffer and F10 trap, the random
// generator and the melody settings, and reaches the platform only through its
// Backend.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "machine/backend.hpp"
#include "machine/keyboard.hpp"
#include "machine/melody.hpp"
#include "machine/random.hpp"
#include "machine/screen.hpp"
#include "machine/turtle_cache.hpp"

namespace marevol {

class Trace;

class Service : private TextEcho {
 public:
  // `commandLine` is the raw text after the program's name.
  Service(Backend& backend, std::string_view commandLine);
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Keyboard& keyboard() { return keyboard_; }
  RandomGenerator& random() { return random_; }

  void drawTurtle(std::string_view commands);
  // The pieces joined into one command string.
  void drawTurtle(std::initializer_list<std::string_view> pieces);
  // The same, named by a key (see drawKeyedTurtle).
  void drawTurtle(TurtleKey key, std::initializer_list<std::string_view> pieces);

  // --- keyboard ---
  // The keys are read, and the F10 trap set, through keyboard(). The key poll
  // of a frame begins: keys that have arrived from the backend enter the buffer.
  void startKeyPoll();

  // --- timing, sound ---
  // 18*n + round(n/5) ticks, ended early by any key-down during the wait (not
  // by keys already waiting). The key stays in the buffer (F10 under the trap: see Keyboard).
  void waitSeconds(int n);
  static std::int64_t secondsToTicks(int n);
  void soundBell();
  void playMelody(std::string_view notes);
  float clockSeconds();
  void reseedRandom(double value) { random_.reseedRandom(value); }
  float nextRandom() { return random_.nextRandom(); }

  // --- command line, line input, pause ---
  // Leading blanks removed, a..z in upper case.
  const std::string& commandLineText() const { return commandLineText_; }
  static std::string normaliseCommandLine(std::string_view raw);
  // Prints the prompt, reads a line (Backspace edits, Enter ends) and takes the
  // answer; repeats with "Redo from start" when text is left after the answer.
  std::string readLine(std::string_view prompt);
  // Takes the answer from a typed line; false when the line must be asked again.
  static bool takeAnswer(std::string_view line, std::string& answer);
  // The end-of-game pause: a prompt on the next text row, then one key press,
  // which is consumed.
  void pause();
  // Empties the buffer and waits for one key press (the fatal report's wait).
  void waitForAnyKey();

  // --- frames ---
  void beginFrame();
  std::uint64_t frame() const { return frame_; }
  void busyWait(std::uint64_t passes) { backend_.busyWait(passes); }
  void present() { backend_.present(screen_); }

  // Writes a partly printed line to the echo (at the end of the program).
  void flushEcho() {
    if (!echoLine_.empty()) echoLineEnd();
  }

  // True once the text echo could not be written to standard output (the
  // failure was reported on standard error; the echo stops there).
  bool echoWriteFailed() const { return echoFailed_; }

  // --- tracing ---
  void setTrace(Trace* trace) { trace_ = trace; }
  Trace* trace() const { return trace_; }

 private:
  void echoText(std::string_view cp437) override;
  void echoLineEnd() override;
  // Blocks at a point that needs a key (pause, fatal report, line input).
  void waitForKeyDown(WaitKind kind);
  // Before the program blocks: the echo and the trace are written out and the
  // screen is shown.
  void beforeBlocking();
  void echoFailed();

  Backend& backend_;
  Screen screen_;
  Keyboard keyboard_;
  RandomGenerator random_;
  MelodySettings melody_;
  std::string commandLineText_;
  std::string echoLine_;
  std::uint64_t frame_ = 0;
  Trace* trace_ = nullptr;
  bool echoFailed_ = false;
};

}  // namespace marevol
