// Entry point of the browser build: runs one game session after another, as
// the page asks for them (the first as soon as the page has put the course
// file in place, later ones for "Play it now", a replay or "Play again").
//
// Every session is recorded into the page's recording buffer in the
// recording format, so "Download recording" can save it at any moment (while
// the session runs it is a recording cut short, which replays with
// --partial); with trace=1 the trace goes into the page's trace buffer.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "app/recorded_course.hpp"
#include "flow/run_game.hpp"
#include "platform/recording_backend.hpp"
#include "platform/replay_backend.hpp"
#include "platform/script_file.hpp"
#include "platform/script_source.hpp"
#include "platform/web/page.hpp"
#include "platform/web/page_stream.hpp"
#include "platform/web/web_backend.hpp"
#include "program/course_identity.hpp"
#include "program/run_log.hpp"
#include "program/trace.hpp"

namespace {

using namespace marevol;

constexpr int kUsageError = 2;

// Opens the replay file the page put into the file system (read as a
// stream, as the native program reads it). A recording cut short plays as far
// as it goes, as with the native --partial.
std::unique_ptr<ScriptSource> openReplay(const std::string& path, std::optional<std::uint64_t>& frameLimit,
                                         ScriptFileInfo& info, std::string& error) {
  std::unique_ptr<ScriptSource> source;
  try {
    source = openScriptFile(path, info);
  } catch (const ScriptFileError& e) {
    error = e.what();
    return nullptr;
  }
  if (info.recording && !info.complete && !frameLimit) frameLimit = std::max<std::uint64_t>(info.lastFrame, 1);
  return source;
}

void runSession(const page::SessionRequest& request) {
  WebOptions options;
  options.fps = request.fps;
  auto owned = std::make_unique<WebBackend>(options);
  WebBackend& web = *owned;
  std::optional<std::uint64_t> frameLimit;
  if (request.framesLimit >= 0) frameLimit = static_cast<std::uint64_t>(request.framesLimit);

  std::unique_ptr<Backend> platform = std::move(owned);
  if (!request.replayPath.empty()) {
    std::string error;
    ScriptFileInfo info;
    std::unique_ptr<ScriptSource> script = openReplay(request.replayPath, frameLimit, info, error);
    if (!script) {
      page::sessionEnded(kUsageError, error);
      return;
    }
    // A recording names its course file: on another one it would play a
    // different game, so it is refused as on the desktop (the address
    // parameter any-course=1 replays it anyway). Older recordings play.
    std::string note;
    std::string mismatch = checkRecordedCourse(request.replayPath, info, kDefaultCourseFile,
                                               courseIdentityOfFile(kDefaultCourseFile, 1), request.anyCourse, note);
    if (!mismatch.empty()) {
      const std::string desktopWords = "--any-course replays it anyway";
      const std::size_t at = mismatch.rfind(desktopWords);
      if (at != std::string::npos) mismatch.replace(at, desktopWords.size(), "any-course=1 replays it anyway");
      page::sessionEnded(kUsageError, mismatch);
      return;
    }
    platform = std::make_unique<ReplayBackend>(std::move(platform), std::move(script));
  }

  PageStream recordOut(page::Buffer::Recording);
  // The recording names the course file the session starts with, so that a
  // replay on the desktop can tell another course file.
  RecordingBackend recorder(*platform, recordOut, courseIdentityOfFile(kDefaultCourseFile, 1));

  PageStream traceOut(page::Buffer::Trace);
  std::optional<Trace> trace;
  if (request.trace) trace.emplace(traceOut);

  Service svc(recorder, request.commandLine);
  svc.setTrace(trace ? &*trace : nullptr);
  Game game(svc);
  game.frameLimit = frameLimit;
  // A live session's finished courses go to the page's best times, with the
  // recording up to their last frame.
  RunLog log;
  if (request.replayPath.empty()) {
    log.onFinished = [&](const CourseRun& run) {
      recorder.flush();
      recordOut.flush();
      page::courseFinished(run.course, run.firstFrame, run.finishFrame, run.livesLost);
    };
    game.runLog = &log;
  }
  const int status = runToEnd(game);
  if (trace) trace->flush();
  traceOut.flush();
  recorder.finish();  // the end line: the recording is complete
  recordOut.flush();
  // While the screen still exists: the page shows and keeps its last picture.
  web.showLastPicture();
  page::sessionEnded(status, "");
}

}  // namespace

int main() {
  for (;;) runSession(page::waitForSession());
}
