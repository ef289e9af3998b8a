/*
 * Plays a recording through the game without a display, collects the finished courses in a RunLog,
 * and reports or stores them. Control goes from opening the script, through comparing course file
 * identities, to a bounded headless run, then the text or JSON report, and last the store of best
 * times; a mismatch or an overlong recording skips the run and leaves the log empty. The listing
 * and lookup functions read the same store, keyed by the course file's SHA-256. An unreadable
 * script or course file leaves as a UsageError, while an unproven recording is an ordinary result
 * with a nonzero status.
 */
#include "app/verify.hpp"

#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "flow/run_game.hpp"
#include "machine/fatal.hpp"
#include "os/os_file.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/recording_backend.hpp"
#include "platform/script_file.hpp"
#include "program/course_identity.hpp"
#include "program/printable.hpp"
#include "program/records_store.hpp"
#include "program/run_log.hpp"
#include "program/trace.hpp"
#include "state/course_file.hpp"

namespace marevol {

namespace {

// Exit status of a recording that proves nothing; it differs from the 3 that runVerify returns
// when a best time cannot be stored.
constexpr int kNotProven = 1;
// The first lines of a recording that say what it is; longer ones are no such line.
constexpr std::size_t kMaxLeadLine = 4096;
// The frames a script that is not a recording may run on after its last line:
// 1000 s of play.
constexpr std::uint64_t kScriptTail = 18'200;

// Stops the run when it would begin a frame beyond the last one the
// recording holds: there the recorded session had stopped.
class FrameBound final : public Backend {
 public:
  FrameBound(std::unique_ptr<Backend> inner, std::uint64_t last) : inner_(std::move(inner)), last_(last) {}
  void present(const Screen& screen) override { inner_->present(screen); }
  void beginFrame(std::uint64_t frame) override {
    // The last frame itself still runs: with last_ = 500, frame 500 is passed on and frame 501
    // ends the program with status 0. The exception is the way out because beginFrame returns
    // nothing.
    if (frame > last_) throw ProgramEnd{0};
    inner_->beginFrame(frame);
  }
  void busyWait(std::uint64_t passes) override { inner_->busyWait(passes); }
  void deliverKeys(KeySink& sink) override { inner_->deliverKeys(sink); }
  TimeOfDay timeOfDay() override { return inner_->timeOfDay(); }
  bool waitTicks(std::int64_t ticks, WaitKind kind, KeySink& sink) override {
    return inner_->waitTicks(ticks, kind, sink);
  }
  void playTone(int hz, double seconds) override { inner_->playTone(hz, seconds); }
  void bell() override { inner_->bell(); }

 private:
  std::unique_ptr<Backend> inner_;
  std::uint64_t last_;
};

// The course file line among the first two lines of the file at `path`.
std::optional<CourseIdentity> identityOfRecording(const std::string& path) {
  const os::OpenedFile opened = os::openRegularFile(path);
  if (opened.file == nullptr) return std::nullopt;
  std::optional<CourseIdentity> identity;
  char buffer[kMaxLeadLine];
  for (int n = 0; n < 2 && !identity; ++n) {
    // fgets stores at most 4095 characters, so a longer line arrives in pieces and each piece uses
    // up one of the two reads. An empty file or a read error ends the search with no identity.
    if (std::fgets(buffer, sizeof buffer, opened.file) == nullptr) break;
    std::string_view line(buffer);
    // The parser gets the line without its newline; a last line that has none is passed on
    // unchanged.
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    identity = parseCourseIdentityLine(line);
  }
  std::fclose(opened.file);
  return identity;
}

// Reads in blocks and appends by count, so zero bytes in the file survive. A file that cannot be
// opened gives the same empty string as an empty file.
std::string wholeFile(const std::string& path) {
  const os::OpenedFile opened = os::openRegularFile(path);
  if (opened.file == nullptr) return "";
  std::string text;
  char buffer[64 * 1024];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, opened.file)) > 0) text.append(buffer, got);
  std::fclose(opened.file);
  return text;
}

// Always two decimals, as in 7.5 giving "7.50"; the result serves both the printed report and,
// unquoted, as a JSON number.
std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", seconds);
  return text;
}

std::string identityText(const CourseIdentity& id) { return std::to_string(id.size) + " bytes, sha256 " + id.sha256; }

std::string livesText(int lives) { return std::to_string(lives) + (lives == 1 ? " life lost" : " lives lost"); }

// One finished course as a complete JSON object. runRecordsList cuts off its last character to add
// more fields, so the text must end in the closing brace with nothing after it.
std::string courseJson(const CourseRun& r) {
  return JsonLine()
      .fieldInt("course", r.course)
      .fieldInt("frames", static_cast<std::int64_t>(r.frames()))
      .fieldRaw("seconds", secondsText(r.seconds()))
      .fieldInt("livesLost", r.livesLost)
      .fieldInt("firstFrame", static_cast<std::int64_t>(r.firstFrame))
      .fieldInt("finishFrame", static_cast<std::int64_t>(r.finishFrame))
      .finish();
}

// The course file's identity, or a usage error naming it.
CourseIdentity courseFileIdentity(const std::string& courseFile, int startCourse) {
  // The located path is used for reading, but the error names the path as the caller gave it.
  const std::string located = CourseFile::locate(courseFile);
  std::optional<CourseIdentity> id = courseIdentityOfFile(located, startCourse);
  if (!id) throw UsageError{"cannot read the course file " + printableText(courseFile)};
  return *id;
}

// The defaults describe a recording with nothing against it; runVerify changes a flag or fills in
// `problem` only when a check fails. A non-empty `problem` is what makes the exit status nonzero.
struct Verified {
  RunLog log;
  bool fits = true, whole = true, named = false;  // named: the recording names its course file
  std::string problem;                            // why it proves nothing ("" when it is whole and fits)
  CourseIdentity course, recorded;
  RunEnd end = RunEnd::Running;
};

}  // namespace

int runVerify(const Options& o, const std::string& courseFile) {
  // The file is opened by openScriptFile, again by identityOfRecording, and with --keep a third
  // time by wholeFile, so it has to be a file that can be read from its start each time.
  if (o.verifyPath == "-") throw UsageError{"--verify needs a file (standard input cannot be read twice)"};
  ScriptFileInfo info;
  std::unique_ptr<ScriptSource> script;
  try {
    script = openScriptFile(o.verifyPath, info);
  } catch (const ScriptFileError& e) {
    throw UsageError{e.what()};
  }
  Verified v;
  if (const std::optional<CourseIdentity> recorded = identityOfRecording(o.verifyPath)) {
    v.named = true;
    v.recorded = *recorded;
  }
  // The start course named in the recording overrides the option, since its keys belong to a run
  // that began there. That is why the comparison below looks only at size and hash.
  const int startCourse = v.named ? v.recorded.startCourse : o.startCourse;
  v.course = courseFileIdentity(courseFile, startCourse);
  const std::string name = printableText(o.verifyPath);
  if (v.named && (v.recorded.size != v.course.size || v.recorded.sha256 != v.course.sha256)) {
    v.fits = false;
    v.problem = "it was made on another course file (" + identityText(v.recorded) + "; " + printableText(courseFile) +
                " has " + identityText(v.course) + ")";
  } else if (info.lastFrame > kMaxVerifyFrames) {
    // The limit works out as 18,200 * 36 * 24 / 10 = 1,572,480 frames. Checking it before the run
    // keeps a huge frame number in a small file from causing an equally long replay.
    v.problem = "it claims frame " + std::to_string(info.lastFrame) + ", more than " +
                std::to_string(kMaxVerifyFrames) + " (a day of play)";
  } else {
    // Only a recording can be cut short; any other script has no end line to miss and counts as
    // whole.
    v.whole = !info.recording || info.complete;
    HeadlessOptions ho;
    ho.echo = false;
    ho.start = o.clockStart;
    // A recording has a line for every frame, so its last one is where the
    // session stopped; another script goes on without keys until the game
    // ends, for at most kScriptTail frames after its last line.
    const std::uint64_t bound = info.recording ? info.lastFrame : info.lastFrame + kScriptTail;
    // The script is moved into the backend here, so from this point on only `info` still describes
    // it. The backend is declared before the service and the game that use it, and so is destroyed
    // after them.
    FrameBound backend(std::make_unique<HeadlessBackend>(std::move(script), ho), bound);
    Service svc(backend, o.commandLine);
    Game game(svc);
    game.startCourse = startCourse;
    game.defaultCourseFile = courseFile;
    // Must be set before runToEnd: the report and --keep take their courses from this log alone,
    // and the return value of runToEnd is not used.
    game.runLog = &v.log;
    runToEnd(game);
    v.end = v.log.end();
    if (!v.whole) {
      // What the recording holds is proven, but not how the session ended.
      v.end = RunEnd::CutShort;
      v.problem = "the recording was cut short (it has no end line \"" + std::string(kRecordingEnd) + "N\")";
    }
  }
  const int status = v.problem.empty() ? 0 : kNotProven;
  const std::vector<CourseRun>& courses = v.log.courses();

  if (o.json) {
    JsonLine out;
    out.field("recording", o.verifyPath).field("courseFile", courseFile);
    out.fieldInt("courseFileBytes", static_cast<std::int64_t>(v.course.size)).field("sha256", v.course.sha256);
    out.fieldInt("startCourse", startCourse);
    out.fieldRaw("named", v.named ? "true" : "false").fieldRaw("fits", v.fits ? "true" : "false");
    out.fieldRaw("whole", v.whole ? "true" : "false");
    std::string list = "[";
    // The list starts as "[", one character long, so a size above 1 means an entry is already
    // there and a comma is due: two courses give "[a,b]", none gives "[]".
    for (const CourseRun& r : courses) list += (list.size() > 1 ? "," : "") + courseJson(r);
    out.fieldRaw("courses", list + "]");
    out.field("end", v.fits ? runEndKey(v.end) : "unplayed");
    out.fieldInt("lastFrame", static_cast<std::int64_t>(v.log.lastFrame()));
    if (!v.problem.empty()) out.field("problem", v.problem);
    out.fieldInt("status", status);
    std::cout << out.finish() << "\n";
  } else {
    std::cout << name << ": course file " << printableText(courseFile) << " (" << identityText(v.course)
              << "), start course " << startCourse << "\n";
    if (!v.named) std::cout << name << ": the recording does not name its course file; it was played on this one\n";
    for (const CourseRun& r : courses)
      std::cout << "course " << r.course << ": " << r.frames() << " frames (" << r.firstFrame << ".." << r.finishFrame
                << "), " << secondsText(r.seconds()) << " s, " << livesText(r.livesLost) << "\n";
    // A recording over the frame limit fits and counts as whole but has a problem, so it matches
    // neither branch and no "ended" line is printed.
    if (v.fits && v.problem.empty())
      std::cout << "ended: " << runEndName(v.end) << " in frame " << v.log.lastFrame() << "\n";
    else if (v.fits && !v.whole)
      std::cout << "ended: cut short after frame " << v.log.lastFrame() << "\n";
    const std::string finished =
        std::to_string(courses.size()) + (courses.size() == 1 ? " course finished" : " courses finished");
    std::cout << (status == 0 ? "verified: " + finished : "not verified: " + v.problem) << "\n";
  }
  // A cut-short recording stops here too, so its courses are listed in the report but never
  // stored.
  if (status != 0 || !o.keep) return status;

  // --keep: the verified recording proves each of its courses.
  const RecordsStore store(RecordsStore::defaultFolder());
  if (store.folder().empty()) throw UsageError{"no folder for the best times (neither XDG_DATA_HOME nor HOME is set)"};
  // The text and the date are fetched once, so every course from this run is stored with the same
  // recording and the same time.
  const std::string recording = wholeFile(o.verifyPath);
  const std::string date = utcNow();
  int result = 0;
  for (const CourseRun& r : courses) {
    std::vector<std::string> notes;
    const RecordsStore::Kept kept = store.keep(v.course.sha256, r, date, recording, notes);
    for (const std::string& note : notes) std::cerr << "marevol: " << note << "\n";
    if (!kept.error.empty()) {
      std::cerr << "marevol: " << kept.error << "\n";
      // A failure for one course does not stop the others; the status stays 3 even if later
      // courses are stored.
      result = 3;
      continue;
    }
    // With --json, standard output carries just the one JSON object, so these messages go to
    // standard error.
    std::ostream& out = o.json ? std::cerr : std::cout;
    // `previous` is empty when the course had no best time before, and the old frame count is then
    // left out. The other branch reads `previous` without a test, so it relies on the store
    // filling it in whenever it declines a run without an error.
    if (kept.kept)
      out << "course " << r.course << ": kept as the best time"
          << (kept.previous ? " (it was " + std::to_string(kept.previous->run.frames()) + " frames)" : "") << "\n";
    else
      out << "course " << r.course << ": the best time kept is as good or better (" << kept.previous->run.frames()
          << " frames, " << livesText(kept.previous->run.livesLost) << ")\n";
  }
  return result;
}

int runRecordsList(const Options& o, const std::string& courseFile) {
  // The start course 1 is only a filler here: the lookup uses the hash, and the output shows size
  // and hash.
  const CourseIdentity id = courseFileIdentity(courseFile, 1);
  const RecordsStore store(RecordsStore::defaultFolder());
  if (store.folder().empty()) throw UsageError{"no folder for the best times (neither XDG_DATA_HOME nor HOME is set)"};
  std::vector<std::string> notes;
  const std::vector<BestRun> runs = store.list(id.sha256, notes);
  for (const std::string& note : notes) std::cerr << "marevol: " << note << "\n";
  if (o.json) {
    std::string list = "[";
    for (const BestRun& b : runs) {
      const std::string course = courseJson(b.run);
      // Drops the closing brace and continues the object, so {"course":2,...} becomes
      // {"course":2,...,"date":"...","recording":"..."}. The date and path go through
      // JsonLine::quoted because they are added as raw text.
      list += (list.size() > 1 ? "," : "") + course.substr(0, course.size() - 1) +
              ",\"date\":" + JsonLine::quoted(b.date) + ",\"recording\":" + JsonLine::quoted(b.path) + "}";
    }
    std::cout << JsonLine()
                     .field("courseFile", courseFile)
                     .fieldInt("courseFileBytes", static_cast<std::int64_t>(id.size))
                     .field("sha256", id.sha256)
                     .field("folder", store.folder())
                     .fieldRaw("records", list + "]")
                     .finish()
              << "\n";
    return 0;
  }
  std::cout << "best times of " << printableText(courseFile) << " (" << identityText(id) << ")\n";
  if (runs.empty()) std::cout << "none kept yet (in " << printableText(store.folder()) << ")\n";
  for (const BestRun& b : runs)
    std::cout << "course " << b.run.course << ": " << b.run.frames() << " frames, " << secondsText(b.run.seconds())
              << " s, " << livesText(b.run.livesLost) << ", " << b.date << "  " << printableText(b.path) << "\n";
  return 0;
}

WatchedRecord findRecord(const std::string& courseFile, int course) {
  const CourseIdentity id = courseFileIdentity(courseFile, 1);
  const RecordsStore store(RecordsStore::defaultFolder());
  std::vector<std::string> notes;
  // Having no folder is treated like having no record, so both end in the same UsageError below,
  // whereas runRecordsList reports the missing folder separately.
  const std::optional<BestRun> best = store.folder().empty() ? std::nullopt : store.best(id.sha256, course, notes);
  for (const std::string& note : notes) std::cerr << "marevol: " << note << "\n";
  if (!best)
    throw UsageError{"no best run of course " + std::to_string(course) + " is kept for " + printableText(courseFile)};
  WatchedRecord w;
  w.path = best->path;
  w.finishFrame = best->run.finishFrame;
  // The start course comes from the recording itself, not from the course asked for: a best run of
  // course 3 may have begun at course 1 and must be replayed from there. Without a course file
  // line the default of 1 stands.
  if (const std::optional<CourseIdentity> recorded = identityOfRecording(best->path))
    w.startCourse = recorded->startCourse;
  return w;
}

}  // namespace marevol
