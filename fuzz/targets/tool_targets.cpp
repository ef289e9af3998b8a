// Fuzz targets of the program's option parser and of the course tool's check.
#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_options.hpp"
#include "fuzz/targets/fuzz_targets.hpp"
#include "support/temp_dir.hpp"
#include "tools/course/course_check.hpp"
#include "tools/course/diagnosis.hpp"
#include "tools/course/report_format.hpp"

namespace marevol::fuzz {

namespace {

void require(bool condition, const std::string& message) {
  if (!condition) throw PropertyViolation(message);
}

bool hasControlByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
}

}  // namespace

int fuzzOptions(const std::uint8_t* data, std::size_t size) {
  // The input split at zero bytes is the command line (at most 64 words).
  std::vector<std::string> words{"marevol"};
  std::string word;
  for (std::size_t k = 0; k < size && words.size() < 65; ++k) {
    if (data[k] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[k]);
    }
  }
  if (words.size() < 65) words.push_back(word);
  std::vector<const char*> argv;
  argv.reserve(words.size() + 1);
  for (const std::string& w : words) argv.push_back(w.c_str());

  OptionsAction action = OptionsAction::Run;
  Options o;
  try {
    o = parseOptions(static_cast<int>(argv.size()), argv.data(), action);
  } catch (const UsageError& e) {
    // A refusal says what was wrong, in text that shows every byte.
    require(!e.message.empty(), "an empty usage message");
    require(!hasControlByte(e.message), "a control byte in the message \"" + e.message + "\"");
    return 0;
  }
  if (action != OptionsAction::Run) return 0;
  require(!o.frames || *o.frames >= 1, "--frames 0 taken");
  // -1: --scale not given.
  require(o.scale >= -1 && o.scale <= 16, "--scale " + std::to_string(o.scale) + " taken");
  require(!o.fps || *o.fps == 0 || (*o.fps >= 0.1 && *o.fps <= 1000), "--fps " + std::to_string(*o.fps) + " taken");
  require(o.startCourse >= 1 && o.startCourse <= 1'000'000, "--start-course " + std::to_string(o.startCourse));
  const TimeOfDay& t = o.clockStart;
  require(t.hours >= 0 && t.hours <= 23 && t.minutes >= 0 && t.minutes <= 59 && t.seconds >= 0 && t.seconds <= 59 &&
              t.hundredths >= 0 && t.hundredths <= 99,
          "--clock-start out of range");
  require(o.scriptPath.empty() || o.replayPath.empty(), "both --script and --replay taken");
  return 0;
}

int fuzzCourseCheck(const std::uint8_t* data, std::size_t size) {
  static const support::TempDir dir("marevol-fuzz-check");
  const std::string path = dir.write("course.dat", std::string(reinterpret_cast<const char*>(data), size)).string();
  const CourseFileReport report = checkCourseFile(path);
  // The checker's walk agrees with the game's loader, every problem lies in
  // the file, in order, and the reports can be written.
  std::uint64_t last = 0;
  for (const CourseProblem& p : report.problems) {
    require(p.kind != "loader-mismatch", p.message);
    require(p.offset <= size, p.kind + " at offset " + std::to_string(p.offset) + " of " + std::to_string(size));
    require(p.offset >= last, "problems out of order at " + p.kind);
    last = p.offset;
  }
  require(report.exitStatus() >= 0 && report.exitStatus() <= 2, "exit status");
  require(!formatReport(report).empty() && !formatReportJson(report).empty(), "an empty report");
  // Readings are compared course by course: but for the few problems of no
  // course and the bytes after a Ctrl-Z, problems come in course order.
  int course = 0;
  for (const CourseProblem& p : report.problems) {
    if (p.course == 0 || p.kind == "after-ctrl-z") continue;
    require(p.course >= course,
            p.kind + " of course " + std::to_string(p.course) + " after course " + std::to_string(course));
    course = p.course;
  }
  // The check as marevol-course writes it, through its files, is the report
  // held in memory; each cause's problems are problems of the report.
  const Diagnosis d(path);
  require(d.report().courses == report.courses.size() && d.report().errors == report.errorCount() &&
              d.report().warnings == report.warningCount(),
          "the diagnosis counts differently");
  std::ostringstream text, json;
  d.writeText(text);
  d.writeJson(json);
  std::size_t follows = 0;
  for (const RootCause& c : d.causes()) follows += c.follows;
  require(follows <= report.problems.size(), "more problems follow from causes than there are");
  if (d.causes().empty()) require(json.str() == formatReportJson(report), "the JSON report differs");
  if (std::none_of(d.causes().begin(), d.causes().end(), [](const RootCause& c) { return c.follows > 1; }))
    require(text.str() == formatReport(report), "the text report differs");
  return 0;
}

}  // namespace marevol::fuzz
