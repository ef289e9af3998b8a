// Entry point: options of this program, choice of backend, the game, exit status.
//
//   marevol [OPTIONS] [NUMBER]
//
// Words before the number that start with "--" are options; everything after
// them is the game's command-line text (the busy-wait number).
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/live_records.hpp"
#include "app/program_options.hpp"
#include "app/recorded_course.hpp"
#include "app/verify.hpp"
#include "display/boat_icon.hpp"
#include "flow/run_game.hpp"
#include "machine/fatal.hpp"
#include "machine/image_dump.hpp"
#include "os/os_console.hpp"
#include "os/stop_signals.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/recording_backend.hpp"
#include "platform/replay_backend.hpp"
#include "platform/script.hpp"
#include "platform/script_file.hpp"
#include "program/course_file_location.hpp"
#include "program/output_file.hpp"
#include "program/output_guard.hpp"
#include "program/printable.hpp"
#include "program/printable_stream.hpp"
#include "program/trace.hpp"
#include "state/course_file.hpp"
#if MAREVOL_HAVE_SDL
#include "platform/sdl/sdl_backend.hpp"
#include "platform/sdl/settings_file.hpp"
#endif

namespace {

using namespace marevol;

constexpr int kUsageError = 2;
#if MAREVOL_HAVE_SDL
// The side of the window's icon; window managers scale it to what they show.
constexpr int kWindowIconSize = 64;
#endif
// An output (recording, trace, dump, screenshot, the text echo) could not be
// written; the game itself ran to its normal end.
constexpr int kOutputError = 3;

// The script or replay file, checked whole; a recording must be complete
// unless --partial asks for the part that is there.
std::unique_ptr<ScriptSource> loadScript(const Options& o, const std::string& path,
                                         std::optional<std::uint64_t>& frameLimit, const std::string& courseFile,
                                         const std::optional<CourseIdentity>& course) {
  ScriptFileInfo info;
  std::unique_ptr<ScriptSource> source;
  try {
    source = openScriptFile(path, info);
  } catch (const ScriptFileError& e) {
    throw UsageError{e.what()};
  }
  if (info.recording && !info.complete) {
    if (!o.partial)
      throw UsageError{printableText(path) + ": the recording was cut short at line " + std::to_string(info.lines) +
                       " (it has no end line \"" + kRecordingEnd + "N\"); --partial plays the part that is there"};
    // The part that is there: up to the last frame it reached.
    if (!frameLimit) frameLimit = std::max<std::uint64_t>(info.lastFrame, 1);
  }
  // The recording must be replayed with the course file it was made on.
  std::string note;
  const std::string mismatch = checkRecordedCourse(path, info, courseFile, course, o.anyCourse, note);
  if (!mismatch.empty()) throw UsageError{mismatch};
  if (!note.empty()) std::cerr << "marevol: note: " << note << "\n";
  return source;
}

// Returns false when a dump could not be written (the reason is on stderr).
bool writeDumps(const Options& o, const Screen& screen) {
  bool ok = true;
  try {
    if (!o.dumpPath.empty()) writePgm(screen, o.dumpPath);
  } catch (const std::exception& e) {
    std::cerr << "marevol: " << e.what() << "\n";
    ok = false;
  }
  try {
    if (!o.screenshotPath.empty() && o.headless) writePng(screen, o.screenshotPath);
  } catch (const std::exception& e) {
    std::cerr << "marevol: " << e.what() << "\n";
    ok = false;
  }
  return ok;
}

// The course file the game opens unless another is typed after F10.
std::string defaultCourseFile(const Options& o, const char* argv0) {
  if (!o.courseFile.empty()) return o.courseFile;
#ifndef MAREVOL_DATA_DIR
#define MAREVOL_DATA_DIR ""
#endif
  const CourseFileLocation where = locateCourseFile(kDefaultCourseFile, executablePath(argv0), MAREVOL_DATA_DIR);
  if (!where.found) std::cerr << "marevol: " << describeMissingCourseFile(kDefaultCourseFile, where) << "\n";
  return where.path;
}

// The files the run reads and writes must not overlap (checked before
// anything is written).
void checkOutputs(const Options& o, const std::string& inputPath, const std::string& courseFile) {
  const std::string located = CourseFile::locate(courseFile);
  std::vector<NamedFile> inputs = {
      {o.replayPath.empty() ? "--script" : "--replay", inputPath == "-" ? std::string() : inputPath},
      {"the course file", courseFile, true},
      {"the course file", located == courseFile ? std::string() : located},
  };
#if MAREVOL_HAVE_SDL
  // The window reads (and may rewrite) the player's settings file.
  if (!o.headless) inputs.push_back({"the settings file", sdl::settingsPath()});
#endif
  const std::vector<NamedFile> outputs = {
      {"--record", o.recordPath},
      {"--trace", o.tracePath},
      {"--dump-screen", o.dumpPath},
      {"--screenshot", o.screenshotPath},
  };
  if (const std::optional<std::string> clash = findOutputClash(inputs, outputs)) throw UsageError{*clash};
}

std::unique_ptr<OutputFile> createOutput(const std::string& path) {
  if (path.empty()) return nullptr;
  std::string reason;
  std::unique_ptr<OutputFile> file = OutputFile::create(path, "marevol", reason);
  if (!file) throw UsageError{"cannot write " + printableText(path) + ": " + reason};
  return file;
}

int run(Options o, const char* argv0) {
  const std::string courseFile = defaultCourseFile(o, argv0);
  if (!o.verifyPath.empty()) return runVerify(o, courseFile);
  if (o.records) return runRecordsList(o, courseFile);
  if (o.watchRecord != 0) {
    // The best run's recording, played as --replay, up to its finish.
    const WatchedRecord w = findRecord(courseFile, o.watchRecord);
    o.replayPath = w.path;
    o.startCourse = w.startCourse;
    if (!o.frames) o.frames = w.finishFrame;
  }
  const std::string& inputPath = o.replayPath.empty() ? o.scriptPath : o.replayPath;
  checkOutputs(o, inputPath, courseFile);
  // The course file's identity: written into a recording, compared with a replay's.
  std::string courseReason;
  const std::optional<CourseIdentity> course = startingCourse(courseFile, o.startCourse, courseReason);
  // The game's own report does not name the file (and --quiet hides it).
  if (!course && !o.courseFile.empty())
    std::cerr << "marevol: cannot open the course file " << printableText(o.courseFile) << ": " << courseReason << "\n";
  std::optional<std::uint64_t> frameLimit = o.frames;
  std::unique_ptr<ScriptSource> script = std::make_unique<ScriptInMemory>(Script{});
  if (!inputPath.empty()) script = loadScript(o, inputPath, frameLimit, courseFile, course);
  if (stopRequested()) return 0;  // stopped while a long script was checked

  // Declared before the backends so that the recorder, destroyed first, can
  // still write its last lines. Created once the backend is there: a run
  // that cannot start (no display) makes no file at all.
  std::unique_ptr<OutputFile> recordFile;
  std::optional<std::ostream> recordStream;
  // A game played live in the window keeps its best times (before the
  // backends, as the recorder's stream writes into it).
  std::unique_ptr<LiveRecords> live;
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
    so.fromMenu = o.fromMenu;
    if (o.fps) so.fps = *o.fps;
    so.exitScreenshot = o.screenshotPath;  // the window's own pixels, written by the backend
    so.iconSize = kWindowIconSize;
    so.icon = drawBoatIcon(so.iconSize);
    try {
      platform = makeSdlBackend(so);
    } catch (const std::exception& e) {
      std::cerr << "marevol: " << e.what() << "\n(use --headless to run without a display)\n";
      return kUsageError;
    }
    if (!inputPath.empty())
      platform = std::make_unique<ReplayBackend>(std::move(platform), std::move(script), o.clockStart);
    else if (const std::string folder = RecordsStore::defaultFolder(); !folder.empty())
      live = std::make_unique<LiveRecords>(*platform, folder);
#else
    std::cerr << "marevol: this build has no display backend; use --headless\n";
    return kUsageError;
#endif
  }

  recordFile = createOutput(o.recordPath);
  if (live) live->alsoWriteTo(recordFile.get());
  RecordingBackend* recorder = nullptr;
  if (recordFile || live) {
    recordStream.emplace(live ? live->recordingStream().rdbuf() : recordFile.get());
    auto wrapped = std::make_unique<RecordingBackend>(std::move(platform), *recordStream, course);
    recorder = wrapped.get();
    platform = std::move(wrapped);
  }

  std::unique_ptr<OutputFile> traceFile = createOutput(o.tracePath);
  std::optional<std::ostream> traceStream;
  std::unique_ptr<Trace> trace;
  if (traceFile) {
    traceStream.emplace(traceFile.get());
    trace = std::make_unique<Trace>(*traceStream);
  }

  Service svc(*platform, o.commandLine);
  svc.setTrace(trace.get());
  Game game(svc);
  game.frameLimit = frameLimit;
  game.startCourse = o.startCourse;
  game.defaultCourseFile = courseFile;
  if (live) live->attach(game, *recorder);
  int status = 1;
  try {
    status = runToEnd(game);
  } catch (const std::bad_alloc&) {
    // Memory ran out even for the game's report: the run still ends as a
    // fatal error, with every output finished below.
    game.outOfMemory = true;
  }
  // The file ran out while the courses before the start course were passed:
  // the game ended in victory at once, which a designer should not mistake for
  // a win of course K.
  if (status == 0 && o.startCourse > 1 && game.courseFile.isOpen() && game.coursesLoaded < o.startCourse)
    std::cerr << "marevol: " << game.courseFile.path() << " holds only " << game.coursesLoaded
              << (game.coursesLoaded == 1 ? " course" : " courses") << ": --start-course " << o.startCourse
              << " passed them all\n";
  svc.flushEcho();

  // Every output is finished and closed, and each failure counts.
  bool written = !svc.echoWriteFailed();
  if (recorder != nullptr) recorder->finish();
  if (recordFile && !recordFile->close()) written = false;
  if (traceFile && !traceFile->close()) written = false;
  if (!writeDumps(o, svc.screen())) written = false;
  if (!platform->outputsFinished()) written = false;
  std::string reason;
  if (!svc.echoWriteFailed() && !finishStandardOutput(reason)) {
    std::cerr << "marevol: cannot write standard output: " << reason << "\n";
    written = false;
  }
  // Said last, once every output is finished.
  if (game.outOfMemory) std::cerr << "marevol: out of memory while the game ran\n";
  if (!written && status == 0) status = kOutputError;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  marevol::os::prepareStandardStreams();
  // Every message is text: a name or text from a file that holds control
  // bytes is shown as \xHH, whatever message quotes it.
  const PrintableStream printableErrors(std::cerr);
  // From here on SIGINT, SIGTERM and SIGHUP end the run cleanly. A reader
  // that goes away (a closed pipe) is a failed output like a full disk: it is
  // reported, and the run goes on to its end with every other output.
  const StopSignals stopSignals;
#ifdef SIGPIPE  // (Windows has no such signal: a failed write just fails)
  std::signal(SIGPIPE, SIG_IGN);
#endif
  try {
    OptionsAction action = OptionsAction::Run;
    const Options o = parseOptions(argc, argv, action);
    if (action != OptionsAction::Run) {
      if (action == OptionsAction::Help)
        std::cout << kUsage;
      else
        std::cout << "marevol " << MAREVOL_VERSION << "\n";
      // --help, --version: their text must have reached its reader.
      std::string reason;
      if (finishStandardOutput(reason)) return 0;
      std::cerr << "marevol: cannot write standard output: " << reason << "\n";
      return kOutputError;
    }
    return run(o, argc > 0 ? argv[0] : nullptr);
  } catch (const UsageError& e) {
    std::cerr << "marevol: " << e.message << "\nTry 'marevol --help'.\n";
    return kUsageError;
  } catch (const std::bad_alloc&) {
    std::cerr << "marevol: out of memory\n";
    return kUsageError;
  }
}
