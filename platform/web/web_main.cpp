// Entry point of the browser build: runs one game session after another, as
// the page asks for them (the first as soon as the page has put the course
// file in place, later ones for "Play it now", a replay or "Play again").
//
// Every session is recorded into the page's recording buffer in the
// recording format, so "Download recording" can save it at any moment (while
// the session runs it is a recording cut short, which replays with
// --partial); with trace=1 the trace goes into the page's trace buffer.
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "flow/game.hpp"
#include "platform/recording_backend.hpp"
#include "platform/replay_backend.hpp"
#include "platform/script.hpp"
#include "platform/trace.hpp"
#include "platform/web/page.hpp"
#include "platform/web/page_stream.hpp"
#include "platform/web/web_backend.hpp"

namespace {

using namespace marevol;

constexpr int kUsageError = 2;

// Reads the replay file the page put into the file system.
std::optional<Script> loadReplay(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the replay " + path;
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    return parseScript(text.str());
  } catch (const ScriptError& e) {
    error = path + ": " + e.what();
    return std::nullopt;
  }
}

void runSession(const page::SessionRequest& request) {
  WebOptions options;
  options.fps = request.fps;
  WebBackend web(options);

  std::unique_ptr<ReplayBackend> replay;
  Backend* platform = &web;
  if (!request.replayPath.empty()) {
    std::string error;
    std::optional<Script> script = loadReplay(request.replayPath, error);
    if (!script) {
      page::sessionEnded(kUsageError, error);
      return;
    }
    replay = std::make_unique<ReplayBackend>(web, std::move(*script));
    platform = replay.get();
  }

  PageStream recordOut(page::Buffer::Recording);
  RecordingBackend recorder(*platform, recordOut);

  PageStream traceOut(page::Buffer::Trace);
  std::optional<Trace> trace;
  if (request.trace) trace.emplace(traceOut);

  Service svc(recorder, request.commandLine);
  svc.setTrace(trace ? &*trace : nullptr);
  Game game(svc);
  if (request.framesLimit >= 0) game.frameLimit = static_cast<std::uint64_t>(request.framesLimit);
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
