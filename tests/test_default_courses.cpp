// The shipped course file: its replays win every course headless, the whole
// file played through ends in victory, and the course checker finds nothing
// wrong with it. A change to the game that makes a default course unwinnable
// (physics, probes, drawing, wind) fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "game_harness.hpp"
#include "tools/course/course_check.hpp"
#include "tools/course/report_format.hpp"

namespace marevol {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = MAREVOL_SOURCE_DIR;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::string& shippedFile() {
  static const std::string bytes = readFile(kSource / "data" / "marevol.dat");
  return bytes;
}

const CourseFileReport& shippedReport() {
  static const CourseFileReport report = checkCourseFile((kSource / "data" / "marevol.dat").string());
  return report;
}

// What one replay did, from its trace.
struct Outcome {
  int status = -1;
  std::vector<int> completeFrames;  // frames that ended in "complete"
  int crashes = 0;
  std::vector<double> loadedLengths;
  bool victory = false;
  std::string lastEnd;  // "end" of the last frame
};

Outcome outcomeOf(const testing::RunResult& r) {
  Outcome o;
  o.status = r.status;
  for (const std::string& line : r.trace) {
    if (support::isTraceFrame(line)) {
      o.lastEnd = support::traceField(line, "end");
      if (o.lastEnd == "\"complete\"")
        o.completeFrames.push_back(static_cast<int>(support::traceNumber(line, "frame")));
      if (o.lastEnd == "\"crash\"") ++o.crashes;
    } else if (support::isTraceEvent(line, "load")) {
      o.loadedLengths.push_back(support::traceNumber(line, "courseLength"));
    } else if (support::isTraceEvent(line, "victory")) {
      o.victory = true;
    }
  }
  return o;
}

Outcome play(const std::string& script, TimeOfDay start = TimeOfDay{12, 0, 0, 0}) {
  // As testing::run, with a chosen start of the virtual clock.
  testing::TempDir dir;
  dir.write("marevol.dat", shippedFile());
  HeadlessOptions options = support::quietHeadless();
  options.start = start;
  HeadlessBackend backend(parseScript(script), options);
  std::ostringstream traceText;
  Trace trace(traceText);
  Service svc(backend, "");
  svc.setTrace(&trace);
  Game game(svc);
  testing::RunResult r;
  r.status = runToEnd(game);
  std::istringstream lines(traceText.str());
  for (std::string l; std::getline(lines, l);) r.trace.push_back(l);
  return outcomeOf(r);
}

std::size_t courseCount() { return shippedReport().courses.size(); }

TEST(DefaultCourses, CheckerFindsNoProblem) {
  const CourseFileReport& r = shippedReport();
  EXPECT_EQ(r.exitStatus(), 0) << formatReport(r);
  EXPECT_TRUE(r.problems.empty()) << formatReport(r);
  EXPECT_TRUE(r.endsInVictory);
  ASSERT_GE(r.courses.size(), 8u);
  for (const CheckedCourse& c : r.courses) {
    EXPECT_TRUE(c.terminated) << "course " << c.number;
    EXPECT_LE(c.obstacles.size(), 29u) << "course " << c.number;
    EXPECT_GT(c.length, 355.0f) << "course " << c.number;
  }
  // The final course is the long one.
  for (const CheckedCourse& c : r.courses) EXPECT_LE(c.length, r.courses.back().length) << "course " << c.number;
  // Every line ends in CR LF.
  const std::string& bytes = shippedFile();
  for (std::size_t p = 0; p < bytes.size(); ++p) {
    if (bytes[p] == '\n') {
      EXPECT_TRUE(p > 0 && bytes[p - 1] == '\r') << "LF without CR at offset " << p;
    }
  }
  EXPECT_EQ(bytes.substr(bytes.size() - 4), "-1\r\n");
}

TEST(DefaultCourses, EveryCourseReplayCompletesItsCourses) {
  // course-K.script plays from the start of the program, completes courses
  // 1..K without a crash, and presses Esc in the first frame of course K + 1;
  // the last course's replay ends in victory.
  const std::size_t n = courseCount();
  ASSERT_GE(n, 8u);
  std::vector<int> previousFrames;
  for (std::size_t k = 1; k <= n; ++k) {
    SCOPED_TRACE("course-" + std::to_string(k) + ".script");
    const std::string script = readFile(kSource / "data" / "replays" / ("course-" + std::to_string(k) + ".script"));
    ASSERT_FALSE(script.empty());
    const Outcome o = play(script);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.crashes, 0);
    ASSERT_EQ(o.completeFrames.size(), k);
    // The earlier courses are won exactly as in the shorter replays.
    for (std::size_t j = 0; j < previousFrames.size(); ++j) EXPECT_EQ(o.completeFrames[j], previousFrames[j]);
    previousFrames = o.completeFrames;
    // The game loaded the courses the checker reads, with their lengths.
    ASSERT_GE(o.loadedLengths.size(), k);
    for (std::size_t j = 0; j < k; ++j)
      EXPECT_EQ(o.loadedLengths[j], shippedReport().courses[j].length) << "course " << j + 1;
    if (k < n) {
      EXPECT_FALSE(o.victory);
      EXPECT_EQ(o.lastEnd, "\"esc\"");
      EXPECT_EQ(o.loadedLengths.size(), k + 1);
    } else {
      EXPECT_TRUE(o.victory);
    }
  }
}

TEST(DefaultCourses, WholeFileReplayEndsInVictory) {
  const std::string script = readFile(kSource / "data" / "replays" / "all.script");
  const Outcome o = play(script);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.crashes, 0);
  EXPECT_EQ(o.completeFrames.size(), courseCount());
  EXPECT_TRUE(o.victory);
  EXPECT_EQ(o.lastEnd, "\"complete\"");
}

TEST(DefaultCourses, ReplaysCarryEveryClockReading) {
  // The replays hold the clock readings of every frame, so they do not depend
  // on the virtual clock: started at another time of day they play the same
  // race (without the readings the wind would turn at other frames).
  const std::string script = readFile(kSource / "data" / "replays" / "all.script");
  const Outcome noon = play(script);
  const Outcome morning = play(script, TimeOfDay{7, 31, 5, 42});
  EXPECT_TRUE(morning.victory);
  EXPECT_EQ(morning.crashes, 0);
  EXPECT_EQ(morning.completeFrames, noon.completeFrames);
  // And without them the same keys lose the race somewhere.
  std::istringstream in(script);
  std::string keysOnly;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("clock ", 0) != 0) keysOnly += line + "\n";
  const Outcome virtualClock = play(keysOnly, TimeOfDay{7, 31, 5, 42});
  EXPECT_NE(virtualClock.completeFrames, noon.completeFrames);
}

}  // namespace
}  // namespace marevol
