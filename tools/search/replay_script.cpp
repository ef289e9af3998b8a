/*
 * Turns a played run into script text and judges such a script by playing it. replayRun runs it in
 * a new game with the trace kept in memory, and summariseTrace counts completions and crashes from
 * that trace, so the verdict comes from the game and not from the search's prediction.
 */
#include "tools/search/replay_script.hpp"

#include <sstream>

#include "flow/run_game.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/script.hpp"
#include "program/trace.hpp"
#include "support/quiet_headless.hpp"
#include "support/trace_fields.hpp"

namespace marevol {

std::string replayScript(const std::string& comment, const std::map<std::uint64_t, std::vector<TimeOfDay>>& clocks,
                         const std::map<std::uint64_t, Action>& keys, std::uint64_t lastFrame, bool escAfter) {
  std::ostringstream out;
  out << comment << "wait Shift\n";
  // With lastFrame 900 and escAfter, the loop runs to 901, whose clock readings are still written
  // before its Esc. A frame with neither readings nor a key gets no line.
  const std::uint64_t end = escAfter ? lastFrame + 1 : lastFrame;
  for (std::uint64_t f = 1; f <= end; ++f) {
    auto c = clocks.find(f);
    if (c != clocks.end() && !c->second.empty()) {
      out << "clock " << f;
      for (const TimeOfDay& t : c->second) out << ' ' << clockText(t);
      out << '\n';
    }
    if (escAfter && f == end) {
      out << "frame " << f << " Esc\n";
      break;
    }
    auto k = keys.find(f);
    if (k != keys.end()) out << "frame " << f << ' ' << kActionKey[k->second] << '\n';
  }
  return out.str();
}

RunSummary summariseTrace(const std::string& trace, int status) {
  RunSummary s;
  s.status = status;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    if (support::isTraceFrame(line)) {
      const std::uint64_t frame = std::stoull(support::traceField(line, "frame"));
      const std::string end = support::traceField(line, "end");
      // The field is compared as raw JSON text, so the quotes belong to the value.
      if (end == "\"complete\"") s.completeFrames.push_back(frame);
      if (end == "\"crash\"") ++s.crashes;
    } else if (support::isTraceEvent(line, "victory")) {
      s.victory = true;
    } else if (support::isTraceEvent(line, "load")) {
      s.loads.push_back(line);
    }
  }
  return s;
}

RunSummary replayRun(const std::string& courseFile, int startCourse, const std::string& script) {
  HeadlessBackend backend(parseScript(script), support::quietHeadless());
  std::ostringstream trace;
  Trace t(trace);
  Service svc(backend, "");
  svc.setTrace(&t);
  Game game(svc);
  game.startCourse = startCourse;
  game.defaultCourseFile = courseFile;
  const int status = runToEnd(game);
  // The trace has to be flushed before its text is read, or its last lines could be missing from
  // the summary.
  t.flush();
  return summariseTrace(trace.str(), status);
}

}  // namespace marevol
