// The calls the browser build makes into its page. Each one is a thin bridge
// to a function of the page's game module (web/js/engine.js), which owns the
// canvas, the key queue, the sound and the files; nothing here keeps state.
#pragma once

#include <cstdint>
#include <string>

namespace marevol::page {

// Milliseconds of the page's monotonic clock (performance.now).
double nowMs();
// Milliseconds since local midnight by the page's wall clock.
double localMsSinceMidnight();
// Lets the page run for about `ms` milliseconds (0: only what is waiting), or
// less when a key arrives or the page wants the session to end. The
// program's stack is kept meanwhile, so this may be called anywhere.
void yieldFor(double ms);

// Milliseconds the page has been paused so far (the tab hidden, the window
// in the background, the Pause key); yieldFor does not return while it is.
double pausedMs();

// The next key-down the page has queued (see KeyQueueEntry), or -1.
int takeKey();
// True once the page wants the running session to end (a new one is asked for).
bool stopRequested();

// The 640 x 200 RGBA picture at `rgba` is the new screen, of which rows
// `firstRow` to `lastRow` - 1 changed since the last one shown; `colours`
// holds the screen's colour numbers, row by row (read by the page's colours()).
void showPicture(const std::uint8_t* rgba, const std::uint8_t* colours, int firstRow, int lastRow);
// Every race frame lasts `seconds` longer than its period (the busy-wait
// number): told once a session when that is long enough to look like a hang.
void slowFrames(double seconds);
// The game reads a line of text (the file-name prompt) or stops reading one:
// meanwhile keys give their text, not the player's own game keys.
void lineInput(bool reading);
// A race frame begins.
void frameBegins(std::uint64_t frame);
// A square-wave tone (hz 0: silence) of `seconds`, starting when the previous
// one ends (`backToBack`) or now.
void playTone(int hz, double seconds, bool backToBack);
void bell();

// Appends bytes to one of the page's text buffers.
enum class Buffer { Trace = 1, Recording = 2 };
void append(Buffer buffer, const char* bytes, std::size_t size);

// A course was finished in a live session: its number, its first and last
// race frame and the lives lost on it. The session's recording buffer holds
// every line up to that frame.
void courseFinished(int course, std::uint64_t firstFrame, std::uint64_t finishFrame, int livesLost);

// A session: what the page asked for when it started one.
struct SessionRequest {
  std::string replayPath;   // empty: live play
  std::string commandLine;  // the game's command-line text
  double fps = 0;           // frames per second; 0: unpaced
  double framesLimit = -1;  // stop after this race frame; < 0: none
  bool trace = false;
  bool anyCourse = false;  // replay a recording on another course file than its own
};
// Blocks (letting the page run) until the page asks for a session.
SessionRequest waitForSession();
// The session has ended with this exit status; `message` is shown when not empty.
void sessionEnded(int status, const std::string& message);

}  // namespace marevol::page
