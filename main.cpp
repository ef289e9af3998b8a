// Entry point: options of this program, choice of backend, the game, exit status.
//
//   marevol [OPTIONS] [NUMBER]
//
// Words before the number that start with "--" are options; everything after
// them is the game's command-line text (the busy-wait number).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "flow/course_file.hpp"
#include "flow/game.hpp"
#include "platform/course_file_location.hpp"
#include "platform/fatal.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/image_dump.hpp"
#include "platform/output_file.hpp"
#include "platform/output_guard.hpp"
#include "platform/printable.hpp"
#include "platform/recording_backend.hpp"
#include "platform/replay_backend.hpp"
#include "platform/script.hpp"
#include "platform/script_file.hpp"
#include "platform/stop_signals.hpp"
#include "platform/trace.hpp"
#if MAREVOL_HAVE_SDL
#include "platform/sdl/sdl_backend.hpp"
#endif

namespace {

using namespace marevol;

// Also returned when no backend can be started and when memory runs out.
constexpr int kUsageError = 2;
// An output (recording, trace, dump, screenshot, the text echo) could not be
// written; the game itself ran to its normal end.
constexpr int kOutputError = 3;

// Limits and defaults are repeated here by hand, so a change in parseOptions or Options needs one
// here too.
const char* const kUsage =
    "Usage: marevol [OPTIONS] [NUMBER]\n"
    "\n"
    "A sailing race. Steer with the left and right arrows, trim the sail with up and\n"
    "down, switch the motor with Space, end with Esc. F10 during the title asks for\n"
    "another course file. F11 or Alt+Enter: fullscreen; F12: screenshot (PNG).\n"
    "The default course file marevol.dat is looked for in the current folder, then\n"
    "beside the program, then in the installed data folder.\n"
    "\n"
    "NUMBER (optional) lengthens every frame by that many busy-wait passes: the\n"
    "larger, the slower the game. Everything after the options is read as the\n"
    "game's own command line, so  marevol 25  and  marevol \"  1 5\"  keep their meaning.\n"
    "\n"
    "Options:\n"
    "  -h, --help             show this text and exit\n"
    "  --version              show the version and exit\n"
    "  --headless             no window and no sound: virtual clock, scripted keys,\n"
    "                         printed text echoed on standard output\n"
    "  --course-file FILE     play the courses of FILE instead of marevol.dat\n"
    "  --script FILE          keys (and clock readings) from an input script\n"
    "  --replay FILE          play back a recorded session (in the window, or with\n"
    "                         --headless); same format as --script\n"
    "                         (FILE - reads standard input)\n"
    "  --partial              replay a recording that was cut short, as far as it goes\n"
    "  --record FILE          record the session as a replayable script\n"
    "  --frames N             stop after race frame N (exit status 0)\n"
    "  --trace FILE           write a JSON Lines trace of every frame and event\n"
    "  --dump-screen FILE     at exit, write the screen's colour numbers (PGM)\n"
    "  --screenshot FILE      at exit, write the screen as a PNG\n"
    "  --clock-start HH:MM:SS.CC  headless time of day at start (default 12:00:00.00)\n"
    "  --start-course K       start with course K of the file: the courses before it\n"
    "                         are passed as if they had been won\n"
    "  --quiet                headless: do not echo printed text\n"
    "  --scale N              window: scale factor (default: fit the desktop)\n"
    "  --fullscreen           window: start in fullscreen (Alt+Enter or F11 toggle)\n"
    "  --no-aspect            window: square pixels (640 x 200 x N)\n"
    "  --fps N                window: frames per second (default 18.2; 0 = unpaced)\n"
    "  --mute                 window: no sound (same timing)\n"
    "  --                     end of options\n";

// What parseOptions gathers and run() reads. An empty path means that the option was not given.
struct Options {
  bool headless = false;
  bool quiet = false;
  bool partial = false;  // play a recording that was cut short
  std::string courseFile;
  std::string scriptPath, replayPath, recordPath, tracePath, dumpPath, screenshotPath;
  // Without a value the game runs without a frame limit, unless loadScript sets one for a
  // recording that was cut short.
  std::optional<std::uint64_t> frames;
  int startCourse = 1;
  TimeOfDay clockStart{12, 0, 0, 0};
  // 0 stands for no --scale given, which the parser cannot produce from a typed value because it
  // accepts 1 to 16.
  int scale = 0;
  bool fullscreen = false, noAspect = false, mute = false;
  // Kept apart from 0, which is a valid rate (unpaced); without a value the backend's own default
  // stays.
  std::optional<double> fps;
  std::string commandLine;
};

// Thrown while options, scripts and output files are checked, and turned into a message and exit
// status 2 by main. It does not derive from std::exception, so handlers for that type let it
// through.
struct UsageError {
  std::string message;
};

std::uint64_t parseCount(const std::string& option, const std::string& text) {
  // Checking the digits first keeps out signs and blanks, which std::stoull would accept. Eighteen
  // digits stay below 2^64, so the conversion cannot overflow; leading zeros count towards the
  // eighteen.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18)
    throw UsageError{option + " needs a whole number, not \"" + printableText(text) + "\""};
  return std::stoull(text);
}

// A plain decimal number: digits, optionally a point and more digits (no
// sign, no exponent, no blanks); 0 or from 0.1 to 1000.
double parseRate(const std::string& option, const std::string& text) {
  // "18.2" splits into "18" and "2". A second point lands in the fraction and is refused there, as
  // in "1.2.3"; "18." and ".5" fail because one side of the point is empty.
  const std::size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
  const bool plain = !whole.empty() && whole.size() <= 4 && fraction.size() <= 9 &&
                     whole.find_first_not_of("0123456789") == std::string::npos &&
                     fraction.find_first_not_of("0123456789") == std::string::npos &&
                     (point == std::string::npos || !fraction.empty());
  // std::strtod would also take forms such as "1e3" or "inf", so it sees the text only once its
  // shape is known to be plain.
  const double v = plain ? std::strtod(text.c_str(), nullptr) : -1.0;
  // 0 passes as a value of its own, while 0.05 falls in the gap below 0.1 and is refused.
  if (!plain || (v != 0.0 && v < 0.1) || v > 1000)
    throw UsageError{option + " needs 0 or a number from 0.1 to 1000, not \"" + printableText(text) + "\""};
  return v;
}

// Every course takes at least four bytes of its file ("-1" and a line end).
constexpr std::uint64_t kMaxStartCourse = 1'000'000;

int parseStartCourse(const std::string& text) {
  const std::uint64_t k = parseCount("--start-course", text);
  // The upper limit also makes the narrowing to int below lossless.
  if (k < 1 || k > kMaxStartCourse)
    throw UsageError{"--start-course needs a course number from 1 to " + std::to_string(kMaxStartCourse)};
  return static_cast<int>(k);
}

// Exactly HH:MM:SS.CC, two digits each.
TimeOfDay parseClock(const std::string& text) {
  // A 9 stands for any digit, and the other characters must match exactly. The array's size counts
  // the terminating zero, hence the minus one: the text must have 11 characters.
  static constexpr char kShape[] = "99:99:99.99";
  bool ok = text.size() == sizeof kShape - 1;
  for (std::size_t i = 0; ok && i < text.size(); ++i)
    ok = kShape[i] == '9' ? (text[i] >= '0' && text[i] <= '9') : text[i] == kShape[i];
  // Reads two digits as a number: in "07:45:10.50", two(3) is 45. It checks nothing itself, so it
  // may be called only once ok holds; the || below stops before it otherwise.
  auto two = [&text](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
  // The hundredths need no range check, since two digits cannot exceed 99.
  if (!ok || two(0) > 23 || two(3) > 59 || two(6) > 59)
    throw UsageError{"--clock-start needs HH:MM:SS.CC, not \"" + printableText(text) + "\""};
  return TimeOfDay{two(0), two(3), two(6), two(9)};
}

// Reads words from left to right until the first that is not an option, so a faulty option is
// reported only if no --help or --version comes before it. When an option is repeated, the last
// value stands. exitNow is set when the text asked for has been printed and no game should start.
Options parseOptions(int argc, char** argv, bool& exitNow) {
  Options o;
  int i = 1;
  // Moves i on to the value, so the loop does not read that word as an option. The word is taken
  // as it stands even if it starts with dashes: "--record --mute" records to a file named
  // "--mute".
  auto value = [&](const std::string& option) -> std::string {
    if (i + 1 >= argc) throw UsageError{option + " needs a value"};
    return argv[++i];
  };
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    // Has to come before the test for two dashes, which would otherwise end the options and hand
    // "-h" to the game.
    if (a == "-h") {
      std::cout << kUsage;
      exitNow = true;
      return o;
    }
    // Looks for the dashes at position 0 only. A word such as "25" or "-5" ends the options and
    // begins the game's command line.
    if (a.rfind("--", 0) != 0) break;
    if (a == "--") {
      // Steps over the "--" itself, which is not part of the game's text.
      ++i;
      break;
    }
    if (a == "--help") {
      std::cout << kUsage;
      exitNow = true;
      return o;
    }
    if (a == "--version") {
      std::cout << "marevol " << MAREVOL_VERSION << "\n";
      exitNow = true;
      return o;
    }
    if (a == "--headless") o.headless = true;
    else if (a == "--quiet") o.quiet = true;
    else if (a == "--partial") o.partial = true;
    else if (a == "--course-file") {
      o.courseFile = value(a);
      // An empty name would later be read as no option given, and the default file would be
      // searched for instead.
      if (o.courseFile.empty()) throw UsageError{"--course-file needs a file name"};
    }
    else if (a == "--script") o.scriptPath = value(a);
    else if (a == "--replay") o.replayPath = value(a);
    else if (a == "--record") o.recordPath = value(a);
    else if (a == "--trace") o.tracePath = value(a);
    else if (a == "--dump-screen") o.dumpPath = value(a);
    else if (a == "--screenshot") o.screenshotPath = value(a);
    else if (a == "--frames") {
      o.frames = parseCount(a, value(a));
      if (*o.frames == 0) throw UsageError{"--frames needs a whole number from 1 (the frames to play)"};
    }
    else if (a == "--clock-start") o.clockStart = parseClock(value(a));
    else if (a == "--start-course") o.startCourse = parseStartCourse(value(a));
    else if (a == "--scale") {
      const auto n = parseCount(a, value(a));
      // Checked while still 64 bits wide, so that a huge number cannot shrink into the range
      // through the cast.
      if (n < 1 || n > 16) throw UsageError{"--scale needs a whole number from 1 to 16"};
      o.scale = static_cast<int>(n);
    } else if (a == "--fullscreen") o.fullscreen = true;
    else if (a == "--no-aspect") o.noAspect = true;
    else if (a == "--mute") o.mute = true;
    else if (a == "--fps") o.fps = parseRate(a, value(a));
    else throw UsageError{"unknown option " + printableText(a)};
  }
  // Joins the remaining words with one blank between them; blanks inside a quoted word are kept.
  // The words 1 and 5 give "1 5".
  for (int first = i; i < argc; ++i) {
    if (i > first) o.commandLine += ' ';
    o.commandLine += argv[i];
  }
  // Both fill the same input, and run() would otherwise take the replay and silently drop the
  // script.
  if (!o.scriptPath.empty() && !o.replayPath.empty()) throw UsageError{"give --script or --replay, not both"};
  return o;
}

// The script or replay file, checked whole; a recording must be complete
// unless --partial asks for the part that is there.
std::unique_ptr<ScriptSource> loadScript(const Options& o, const std::string& path,
                                         std::optional<std::uint64_t>& frameLimit) {
  ScriptFileInfo info;
  std::unique_ptr<ScriptSource> source;
  try {
    source = openScriptFile(path, info);
  } catch (const ScriptFileError& e) {
    // Passed on as a usage error, so that an unreadable script ends the program before any output
    // file is created.
    throw UsageError{e.what()};
  }
  // Plain scripts and complete recordings skip this and leave the frame limit alone. With
  // --partial, a recording whose last frame is 120 sets the limit to 120, and one that reached no
  // frame sets it to 1; a limit given by --frames is kept.
  if (info.recording && !info.complete) {
    if (!o.partial)
      throw UsageError{printableText(path) + ": the recording was cut short at line " + std::to_string(info.lines) +
                       " (it has no end line \"" + kRecordingEnd +
                       "N\"); --partial plays the part that is there"};
    // The part that is there: up to the last frame it reached.
    if (!frameLimit) frameLimit = std::max<std::uint64_t>(info.lastFrame, 1);
  }
  return source;
}

// Returns false when a dump could not be written (the reason is on stderr).
bool writeDumps(const Options& o, const Screen& screen) {
  // Each dump has its own try block, so a failure of the first does not keep the second from being
  // written.
  bool ok = true;
  try {
    if (!o.dumpPath.empty()) writePgm(screen, o.dumpPath);
  } catch (const std::exception& e) {
    std::cerr << "marevol: " << e.what() << "\n";
    ok = false;
  }
  try {
    // With a window the backend writes the screenshot itself, from the path run() gave it; writing
    // here as well would replace that picture.
    if (!o.screenshotPath.empty() && o.headless) writePng(screen, o.screenshotPath);
  } catch (const std::exception& e) {
    std::cerr << "marevol: " << e.what() << "\n";
    ok = false;
  }
  return ok;
}

// The course file the game opens unless another is typed after F10.
std::string defaultCourseFile(const Options& o, const char* argv0) {
  // A name given by the user is returned without a search or a message here.
  if (!o.courseFile.empty()) return o.courseFile;
#ifndef MAREVOL_DATA_DIR
#define MAREVOL_DATA_DIR ""
#endif
  const CourseFileLocation where = locateCourseFile(kDefaultCourseFile, executablePath(argv0), MAREVOL_DATA_DIR);
  // A missing file is only reported. The run goes on with the path returned, since another file
  // can still be typed after F10.
  if (!where.found) std::cerr << "marevol: " << describeMissingCourseFile(kDefaultCourseFile, where) << "\n";
  return where.path;
}

// The files the run reads and writes must not overlap (checked before
// anything is written).
void checkOutputs(const Options& o, const std::string& inputPath, const std::string& courseFile) {
  // The name given and the file it leads to may differ, so both are guarded against being
  // overwritten; the second is left empty when they are the same.
  const std::string located = CourseFile::locate(courseFile);
  // "-" means standard input rather than a file of that name, so it is passed as an empty name.
  const std::vector<NamedFile> inputs = {
      {o.replayPath.empty() ? "--script" : "--replay", inputPath == "-" ? std::string() : inputPath},
      {"the course file", courseFile, true},
      {"the course file", located == courseFile ? std::string() : located},
  };
  const std::vector<NamedFile> outputs = {
      {"--record", o.recordPath},
      {"--trace", o.tracePath},
      {"--dump-screen", o.dumpPath},
      {"--screenshot", o.screenshotPath},
  };
  if (const std::optional<std::string> clash = findOutputClash(inputs, outputs)) throw UsageError{*clash};
}

// Returns null when no path was given, which callers read as output not wanted. A file that cannot
// be created throws, so the user learns of it before the game starts rather than after playing.
std::unique_ptr<OutputFile> createOutput(const std::string& path) {
  if (path.empty()) return nullptr;
  std::string reason;
  std::unique_ptr<OutputFile> file = OutputFile::create(path, "marevol", reason);
  if (!file) throw UsageError{"cannot write " + printableText(path) + ": " + reason};
  return file;
}

// Checks the inputs, opens the outputs, builds the backend from the inside out, plays, then closes
// everything while collecting failures. The locals are destroyed in reverse order, so what is used
// by another must be declared before it.
int run(const Options& o, const char* argv0) {
  const std::string& inputPath = o.replayPath.empty() ? o.scriptPath : o.replayPath;
  const std::string courseFile = defaultCourseFile(o, argv0);
  // Must precede every createOutput call: creating a file that is also an input could destroy the
  // input before it is read.
  checkOutputs(o, inputPath, courseFile);
  // A copy, because loadScript may set a limit that was not among the options.
  std::optional<std::uint64_t> frameLimit = o.frames;
  // An empty script stands in when no input was named, so the headless backend receives a source
  // in either case.
  std::unique_ptr<ScriptSource> script = std::make_unique<ScriptInMemory>(Script{});
  if (!inputPath.empty()) script = loadScript(o, inputPath, frameLimit);
  if (stopRequested()) return 0;  // stopped while a long script was checked

  // Declared before the backends so that the recorder, destroyed first, can
  // still write its last lines.
  std::unique_ptr<OutputFile> recordFile = createOutput(o.recordPath);
  // Built only when there is a file to write to; it uses recordFile as its buffer and so must not
  // outlive it.
  std::optional<std::ostream> recordStream;
  std::unique_ptr<Backend> platform;
  if (o.headless) {
    HeadlessOptions ho;
    ho.start = o.clockStart;
    ho.echo = !o.quiet;
    platform = std::make_unique<HeadlessBackend>(std::move(script), ho);
  } else {
#if MAREVOL_HAVE_SDL
    SdlOptions so;
    so.scale = o.scale;
    so.fullscreen = o.fullscreen;
    so.noAspect = o.noAspect;
    so.mute = o.mute;
    // Assigned only when given, so that the default rate is kept in one place, in SdlOptions.
    if (o.fps) so.fps = *o.fps;
    so.exitScreenshot = o.screenshotPath;  // the window's own pixels, written by the backend
    try {
      platform = makeSdlBackend(so);
    } catch (const std::exception& e) {
      std::cerr << "marevol: " << e.what() << "\n(use --headless to run without a display)\n";
      return kUsageError;
    }
    // The window stays the inner backend and the script is laid over it. Without an input file the
    // empty script is simply dropped and the window is used directly.
    if (!inputPath.empty())
      platform = std::make_unique<ReplayBackend>(std::move(platform), std::move(script), o.clockStart);
#else
    std::cerr << "marevol: this build has no display backend; use --headless\n";
    return kUsageError;
#endif
  }

  // Ownership passes to platform below; this plain pointer is kept because finish() belongs to the
  // recorder and not to the general interface. It stays valid since platform is not replaced
  // afterwards.
  RecordingBackend* recorder = nullptr;
  if (recordFile) {
    recordStream.emplace(recordFile.get());
    // The recorder goes on the outside, around a replay too, so a session being played back can be
    // recorded again.
    auto wrapped = std::make_unique<RecordingBackend>(std::move(platform), *recordStream);
    recorder = wrapped.get();
    platform = std::move(wrapped);
  }

  // The file, its stream and the trace are declared before the service, which holds a pointer to
  // the trace and is destroyed first.
  std::unique_ptr<OutputFile> traceFile = createOutput(o.tracePath);
  std::optional<std::ostream> traceStream;
  std::unique_ptr<Trace> trace;
  if (traceFile) {
    traceStream.emplace(traceFile.get());
    trace = std::make_unique<Trace>(*traceStream);
  }

  Service svc(*platform, o.commandLine);
  // Null when no trace was asked for.
  svc.setTrace(trace.get());
  Game game(svc);
  // The limit, start course and file name must be set before runToEnd, which plays the whole game.
  game.frameLimit = frameLimit;
  game.startCourse = o.startCourse;
  game.defaultCourseFile = courseFile;
  int status = runToEnd(game);
  // The file ran out while the courses before the start course were passed:
  // the game ended in victory at once, which a designer should not mistake for
  // a win of course K.
  if (status == 0 && o.startCourse > 1 && game.courseFile.isOpen() && game.coursesLoaded < o.startCourse)
    std::cerr << "marevol: " << game.courseFile.path() << " holds only " << game.coursesLoaded
              << (game.coursesLoaded == 1 ? " course" : " courses") << ": --start-course " << o.startCourse
              << " passed them all\n";
  // Comes before the first look at echoWriteFailed, so that a failure in the last piece of text is
  // counted too.
  svc.flushEcho();

  // Every output is finished and closed, and each failure counts.
  bool written = !svc.echoWriteFailed();
  // The recorder has to write its closing lines before its file is closed, or the recording would
  // count as cut short when replayed.
  if (recorder != nullptr) recorder->finish();
  // Each output has a statement of its own instead of one joined condition, which would stop at
  // the first failure and leave later files unclosed.
  if (recordFile && !recordFile->close()) written = false;
  if (traceFile && !traceFile->close()) written = false;
  // The screen is taken from the service after the game has ended, so the dumps show the final
  // picture.
  if (!writeDumps(o, svc.screen())) written = false;
  if (!platform->outputsFinished()) written = false;
  std::string reason;
  // Skipped when the echo has already failed: that failure is counted above, and a second message
  // would add nothing.
  if (!svc.echoWriteFailed() && !finishStandardOutput(reason)) {
    std::cerr << "marevol: cannot write standard output: " << reason << "\n";
    written = false;
  }
  // A status other than 0 from the game is kept, so 3 appears only after a run that otherwise
  // ended normally.
  if (!written && status == 0) status = kOutputError;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // From here on SIGINT, SIGTERM and SIGHUP end the run cleanly.
  const StopSignals stopSignals;
  try {
    bool exitNow = false;
    const Options o = parseOptions(argc, argv, exitNow);
    if (exitNow) {
      // --help, --version: their text must have reached its reader.
      std::string reason;
      if (finishStandardOutput(reason)) return 0;
      std::cerr << "marevol: cannot write standard output: " << reason << "\n";
      return kOutputError;
    }
    // argv may hold no program name at all, in which case the search for the course file gets a
    // null pointer.
    return run(o, argc > 0 ? argv[0] : nullptr);
  } catch (const UsageError& e) {
    std::cerr << "marevol: " << e.message << "\nTry 'marevol --help'.\n";
    return kUsageError;
  } catch (const std::bad_alloc&) {
    // The message is a fixed text, so reporting the shortage does not need to build a string.
    std::cerr << "marevol: out of memory\n";
    return kUsageError;
  }
}
