// Runs the whole game headless on a course file and a script, for scenario tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "flow/run_game.hpp"
#include "machine/fatal.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/script.hpp"
#include "program/trace.hpp"
#include "support/quiet_headless.hpp"
#include "support/temp_dir.hpp"
#include "support/trace_fields.hpp"

namespace marevol::testing {

// A fresh temporary directory that is the current directory while it lives.
using TempDir = support::TempWorkDir;

struct RunResult {
  int status = 0;
  std::vector<std::string> trace;  // one JSON object per line
  std::vector<std::uint8_t> pixels;
  RaceState state;
  int bells = 0;
  std::vector<RecordedTone> tones;
  std::size_t waitsUsed = 0;
  int paletteEntry0 = 0;

  // Lines of frame records / events.
  std::vector<std::string> frames() const {
    std::vector<std::string> out;
    for (const auto& l : trace)
      if (support::isTraceFrame(l)) out.push_back(l);
    return out;
  }
  bool hasEvent(const std::string& name) const {
    for (const auto& l : trace)
      if (support::isTraceEvent(l, name)) return true;
    return false;
  }
  int pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)]; }
};

// Open water: an invisible obstacle far to the right makes a long course.
inline const std::string kOpenWaterCourse = "29000,0,30000,1,9\r\n-1\r\n";

// Written with designated initialisers; every field has its default.
struct Scenario {
  std::string course{};  // bytes of marevol.dat ("" writes no file unless writeCourse)
  bool writeCourse = true;
  std::string script{};  // input script text
  std::string commandLine{};
  std::optional<std::uint64_t> frames{};                          // stop after this race frame
  std::vector<std::pair<std::string, std::string>> extraFiles{};  // (name, bytes) beside the course file
};

inline RunResult run(const Scenario& sc) {
  TempDir dir;
  if (sc.writeCourse) dir.write("marevol.dat", sc.course);
  for (const auto& [name, bytes] : sc.extraFiles) dir.write(name, bytes);
  HeadlessBackend backend(parseScript(sc.script), support::quietHeadless());
  RunResult r;
  backend.setToneListener([&r](const RecordedTone& t) { r.tones.push_back(t); });
  std::ostringstream traceText;
  Trace trace(traceText);
  Service svc(backend, sc.commandLine);
  svc.setTrace(&trace);
  Game game(svc);
  game.frameLimit = sc.frames;
  r.status = runToEnd(game);
  std::istringstream lines(traceText.str());
  for (std::string l; std::getline(lines, l);) r.trace.push_back(l);
  r.pixels.assign(svc.screen().pixels(), svc.screen().pixels() + 640 * 200);
  r.state = game.st;
  r.bells = backend.bells();
  r.waitsUsed = backend.waitsUsed();
  r.paletteEntry0 = svc.screen().paletteEntry0();
  return r;
}

}  // namespace marevol::testing
