/*
 * Carries calls from the C++ program into the page's JavaScript and brings the answers back. The
 * EM_JS and EM_ASYNC_JS bodies are JavaScript under a C name, and the functions in marevol::page
 * wrap them with C++ types, turning flags into 0 or 1 and frame numbers into doubles. Texts come
 * back through a buffer that the C++ side sizes beforehand.
 */
#include "platform/web/page.hpp"

#include <emscripten.h>

#include <vector>

// Every function below hands over to the page's game module, Module.page
// (web/js/engine.js); see there for what each one does.

// clang-format off
EM_JS(double, marevol_now_ms, (), { return performance.now(); });
EM_JS(double, marevol_local_ms, (), { return Module.page.localMsSinceMidnight(); });
// The await suspends the C++ stack, which needs Asyncify or JSPI in the build; a plain EM_JS would
// return without waiting.
EM_ASYNC_JS(void, marevol_yield, (double ms), { await Module.page.yieldFor(ms); });
EM_JS(double, marevol_paused_ms, (), { return Module.page.pausedMs(); });
EM_JS(int, marevol_take_key, (), { return Module.page.takeKey(); });
EM_JS(int, marevol_stop_requested, (), { return Module.page.stopRequested() ? 1 : 0; });
// The picture goes over as a view of 640 * 200 * 4 = 512000 bytes of program memory, not a copy,
// so later writes show through it. The colours go as a function that makes its view when called,
// so the memory at `colours` must still be valid then.
EM_JS(void, marevol_show_picture, (const void* rgba, const void* colours, int firstRow, int lastRow), {
  Module.page.showPicture(HEAPU8.subarray(rgba, rgba + 640 * 200 * 4),
                          () => HEAPU8.subarray(colours, colours + 640 * 200), firstRow, lastRow);
});
EM_JS(void, marevol_slow_frames, (double seconds), { Module.page.slowFrames(seconds); });
EM_JS(void, marevol_line_input, (int reading), { Module.page.lineInput(reading !== 0); });
EM_JS(void, marevol_frame_begins, (double frame), { Module.page.frameBegins(frame); });
EM_JS(void, marevol_play_tone, (int hz, double seconds, int backToBack), {
  Module.page.playTone(hz, seconds, backToBack !== 0);
});
EM_JS(void, marevol_bell, (), { Module.page.bell(); });
// slice copies the bytes, where subarray would share them: PageStreamBuf erases its pending text
// once this returns.
EM_JS(void, marevol_append, (int buffer, const char* bytes, double size), {
  Module.page.append(buffer, HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, marevol_course_finished, (int course, double first, double finish, int lives), {
  Module.page.courseFinished(course, first, finish, lives);
});
EM_ASYNC_JS(void, marevol_wait_for_session, (), { await Module.page.waitForSession(); });
// The extra 1 is for the closing zero byte: "é" takes 2 bytes in UTF-8 and gives 3.
EM_JS(int, marevol_session_text_size, (int which), {
  return lengthBytesUTF8(Module.page.sessionText(which)) + 1;
});
EM_JS(void, marevol_session_text, (int which, char* out, int size), {
  stringToUTF8(Module.page.sessionText(which), out, size);
});
EM_JS(double, marevol_session_number, (int which), { return Module.page.sessionNumber(which); });
EM_JS(void, marevol_session_ended, (int status, const char* message), {
  Module.page.sessionEnded(status, UTF8ToString(message));
});
// clang-format on

namespace marevol::page {

namespace {

// The session's fields, by the numbers the page's sessionText and
// sessionNumber know them by.
enum SessionField { kReplay = 1, kCommandLine = 2, kFps = 3, kFrames = 4, kTrace = 5, kAnyCourse = 6 };

// Asks for the size, then has the page fill a buffer of that size; stringToUTF8 keeps within it,
// zero byte included.
std::string sessionText(int which) {
  const int size = marevol_session_text_size(which);
  std::vector<char> buf(static_cast<std::size_t>(size), '\0');
  marevol_session_text(which, buf.data(), size);
  return std::string(buf.data());
}

}  // namespace

double nowMs() { return marevol_now_ms(); }
double localMsSinceMidnight() { return marevol_local_ms(); }
void yieldFor(double ms) { marevol_yield(ms); }
double pausedMs() { return marevol_paused_ms(); }
int takeKey() { return marevol_take_key(); }
bool stopRequested() { return marevol_stop_requested() != 0; }

void showPicture(const std::uint8_t* rgba, const std::uint8_t* colours, int firstRow, int lastRow) {
  marevol_show_picture(rgba, colours, firstRow, lastRow);
}
void slowFrames(double seconds) { marevol_slow_frames(seconds); }
void lineInput(bool reading) { marevol_line_input(reading ? 1 : 0); }
// A double holds whole numbers exactly up to 2^53, far beyond the frames of a session.
void frameBegins(std::uint64_t frame) { marevol_frame_begins(static_cast<double>(frame)); }
void playTone(int hz, double seconds, bool backToBack) { marevol_play_tone(hz, seconds, backToBack ? 1 : 0); }
void bell() { marevol_bell(); }

void append(Buffer buffer, const char* bytes, std::size_t size) {
  // A flush with nothing pending arrives with size 0 and is dropped here.
  if (size > 0) marevol_append(static_cast<int>(buffer), bytes, static_cast<double>(size));
}

void courseFinished(int course, std::uint64_t firstFrame, std::uint64_t finishFrame, int livesLost) {
  marevol_course_finished(course, static_cast<double>(firstFrame), static_cast<double>(finishFrame), livesLost);
}

SessionRequest waitForSession() {
  // This comes first, so that the fields below are read once the page has a request to describe.
  marevol_wait_for_session();
  SessionRequest r;
  r.replayPath = sessionText(kReplay);
  r.commandLine = sessionText(kCommandLine);
  r.fps = marevol_session_number(kFps);
  r.framesLimit = marevol_session_number(kFrames);
  r.trace = marevol_session_number(kTrace) != 0;
  r.anyCourse = marevol_session_number(kAnyCourse) != 0;
  return r;
}

// UTF8ToString makes a JavaScript string during the call, so `message` need not outlive it.
void sessionEnded(int status, const std::string& message) { marevol_session_ended(status, message.c_str()); }

}  // namespace marevol::page
