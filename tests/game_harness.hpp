// Runs the whole game headless on a course file and a script, for scenario tests.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "flow/game.hpp"
#include "platform/fatal.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/script.hpp"
#include "platform/trace.hpp"

namespace marevol::testing {

// A fresh temporary directory that becomes the current directory while it lives.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "marevol-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out << bytes;
  }

 private:
  std::filesystem::path path_, old_;
};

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
      if (l.rfind("{\"frame\":", 0) == 0) out.push_back(l);
    return out;
  }
  bool hasEvent(const std::string& name) const {
    for (const auto& l : trace)
      if (l.find("\"event\":\"" + name + "\"") != std::string::npos) return true;
    return false;
  }
  int pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)]; }
};

// The raw JSON text of a field in one trace line ("" when absent).
inline std::string field(const std::string& line, const std::string& key) {
  const std::string k = "\"" + key + "\":";
  auto p = line.find(k);
  if (p == std::string::npos) return "";
  p += k.size();
  int depth = 0;
  std::size_t e = p;
  bool inString = false;
  for (; e < line.size(); ++e) {
    const char c = line[e];
    if (inString) {
      if (c == '\\') ++e;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') ++depth;
    else if (c == ']' || c == '}') {
      if (depth == 0) break;
      --depth;
    } else if (c == ',' && depth == 0) break;
  }
  return line.substr(p, e - p);
}

inline double number(const std::string& line, const std::string& key) { return std::stod(field(line, key)); }

struct Scenario {
  std::string course;            // bytes of marevol.dat ("" writes no file unless writeCourse)
  bool writeCourse = true;
  std::string script;            // input script text
  std::string commandLine;
  std::optional<std::uint64_t> frames;
  std::vector<std::pair<std::string, std::string>> extraFiles;
};

inline RunResult run(const Scenario& sc) {
  TempDir dir;
  if (sc.writeCourse) dir.write("marevol.dat", sc.course);
  for (const auto& [name, bytes] : sc.extraFiles) dir.write(name, bytes);
  HeadlessOptions options;
  options.echo = false;
  HeadlessBackend backend(parseScript(sc.script), options);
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
