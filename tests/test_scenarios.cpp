// Whole-game scenarios: a course file and an input script, checked through the
// trace and the final screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game_harness.hpp"

namespace marevol {
namespace {

using support::traceField;
using support::traceNumber;
using testing::kOpenWaterCourse;
using testing::run;
using testing::Scenario;

float floatField(const std::string& line, const std::string& key) { return std::stof(traceField(line, key)); }

TEST(Scenario, FirstFramesDriftOnePixelEach) {
  Scenario sc{.course = kOpenWaterCourse, .script = "wait Shift\n", .frames = 5};
  const auto r = run(sc);
  ASSERT_EQ(r.status, 0);
  const auto frames = r.frames();
  ASSERT_EQ(frames.size(), 5u);
  for (std::size_t n = 0; n < frames.size(); ++n) {
    const auto& f = frames[n];
    const double dice = traceNumber(f, "dice");
    ASSERT_TRUE(dice != 75 && dice != 80 && dice != 90) << "wind event in an early frame; pick another clock";
    EXPECT_EQ(traceNumber(f, "frame"), static_cast<double>(n + 1));
    EXPECT_EQ(traceNumber(f, "windDir"), 2);
    EXPECT_EQ(traceNumber(f, "speed"), 0);
    EXPECT_EQ(traceNumber(f, "scroll"), static_cast<double>(n + 1));
    EXPECT_EQ(traceNumber(f, "boatY"), 130);
    EXPECT_EQ(traceField(f, "windShift"), "null");
    EXPECT_EQ(traceField(f, "end"), "\"next\"");
  }
  EXPECT_TRUE(r.hasEvent("load"));
}

// The speeds the motor gives are pinned by the sailing-step tests; here: the
// motor switched on in frame 1 pushes in that frame and burns from frame 2 on,
// and the trace shows every frame's speed and fuel.
TEST(Scenario, MotorRunsFromTheFrameItIsSwitchedOn) {
  Scenario sc{.course = kOpenWaterCourse, .script = "wait Shift\nframe 1 Space\n", .frames = 11};
  const auto r = run(sc);
  const auto frames = r.frames();
  ASSERT_EQ(frames.size(), 11u);
  float previous = 0;
  for (std::size_t n = 0; n < 11; ++n) {
    EXPECT_EQ(traceNumber(frames[n], "motorOn"), 1) << "frame " << n + 1;
    EXPECT_EQ(traceNumber(frames[n], "fuel"), 500.0 - static_cast<double>(n)) << "frame " << n + 1;
    const float speed = floatField(frames[n], "speed");
    EXPECT_GE(speed, previous) << "frame " << n + 1;
    EXPECT_LT(speed, 2.0f) << "frame " << n + 1;  // settles below the target 2
    previous = speed;
  }
  EXPECT_EQ(floatField(frames[0], "speed"), 0.2f);
  EXPECT_EQ(floatField(frames[10], "speed"), floatField(frames[8], "speed"));
}

TEST(Scenario, HeadingAndSailWrapsSnapNotModulo) {
  struct Case {
    const char* keys;
    double heading, sail;
  };
  const Case cases[] = {
      {"Left Left", 7, 0},
      {"Left", 7, 0},
      {"Right Right Right Right Right Right Right Right Right", 0, 0},
      {"Right Left Up Down", 0, 0},
      {"Up Up Up Up Up", 0, 3},
      {"Right Right Right x 1 Enter", 3, 0},
  };
  for (const Case& c : cases) {
    Scenario sc{.course = kOpenWaterCourse, .script = std::string("wait Shift\nframe 1 ") + c.keys + "\n", .frames = 1};
    const auto r = run(sc);
    const auto frames = r.frames();
    ASSERT_EQ(frames.size(), 1u) << c.keys;
    EXPECT_EQ(traceNumber(frames[0], "heading"), c.heading) << c.keys;
    EXPECT_EQ(traceNumber(frames[0], "sail"), c.sail) << c.keys;
  }
}

TEST(Scenario, ProbeOffsetsPerHeading) {
  // Offsets of the six probe points from the anchor, per heading.
  const int offsets[8][6][2] = {
      {{-10, 0}, {-5, -19}, {18, -19}, {23, 0}, {23, 12}, {-10, 12}},
      {{-7, -3}, {29, -15}, {45, -8}, {16, 7}, {-4, 15}, {-27, 6}},
      {{0, -4}, {45, -2}, {45, 8}, {0, 10}, {-29, 10}, {-29, -4}},
      {{7, -3}, {36, 12}, {19, 19}, {-16, 7}, {-37, -2}, {-13, -11}},
      {{10, 0}, {5, 19}, {-18, 19}, {-23, 0}, {-23, -12}, {10, -12}},
      {{7, 3}, {-29, 15}, {-45, 8}, {-16, -7}, {4, -15}, {27, -6}},
      {{0, 4}, {-45, 2}, {-45, -8}, {0, -10}, {29, -10}, {29, 4}},
      {{-7, 3}, {-36, -12}, {-19, -19}, {16, -7}, {37, 2}, {13, 11}},
  };
  for (int h = 0; h < 8; ++h) {
    std::string keys;
    for (int n = 0; n < h; ++n) keys += " Right";
    Scenario sc{.course = kOpenWaterCourse, .script = "wait Shift\nframe 1" + keys + "\n", .frames = 1};
    const auto r = run(sc);
    const auto frames = r.frames();
    ASSERT_EQ(frames.size(), 1u);
    const auto& f = frames[0];
    ASSERT_EQ(traceNumber(f, "heading"), h);
    const double anchorY = std::floor(traceNumber(f, "boatY"));
    std::string want = "[";
    for (int p = 0; p < 6; ++p) {
      if (p) want += ',';
      want += "[" + std::to_string(300 + offsets[h][p][0]) + "," +
              std::to_string(static_cast<int>(anchorY) + offsets[h][p][1]) + "]";
    }
    want += "]";
    EXPECT_EQ(traceField(f, "probes"), want) << "heading " << h;
  }
}

TEST(Scenario, BoatDrawnAtHeadingZeroWithSailShapeNine) {
  // After one frame with heading 0 the hull is red and the boom white; the
  // second frame draws the sail shape chosen by the first frame's step.
  Scenario sc{.course = kOpenWaterCourse, .script = "wait Shift\n", .frames = 1};
  const auto r = run(sc);
  // Hull corner (300,130) up to (300,120) and the bow at (307,113).
  EXPECT_EQ(r.pixel(300, 130), 4);
  EXPECT_EQ(r.pixel(300, 121), 4);
  EXPECT_EQ(r.pixel(307, 113), 4);
  EXPECT_EQ(r.pixel(314, 140), 4);
  // Sail shape 0 in the first frame: boom from the mast (308,123) 15 down to (308,138).
  EXPECT_EQ(r.pixel(308, 123), 15);
  EXPECT_EQ(r.pixel(308, 138), 15);
}

TEST(Scenario, TopEdgeCrashAtTheLimit) {
  // Heading 0 with the motor: the boat rises until floor(boatY) leaves 19.
  Scenario sc{.course = kOpenWaterCourse, .script = "wait Shift\nframe 1 Space\n", .frames = 200};
  const auto r = run(sc);
  const auto frames = r.frames();
  std::size_t crash = 0;
  for (std::size_t n = 0; n < frames.size(); ++n)
    if (traceField(frames[n], "end") == "\"crash\"") {
      crash = n;
      break;
    }
  ASSERT_GT(crash, 0u);
  EXPECT_EQ(std::floor(traceNumber(frames[crash], "boatY")), 18);
  EXPECT_GE(std::floor(traceNumber(frames[crash - 1], "boatY")), 19);
  EXPECT_TRUE(r.hasEvent("crash"));
}

TEST(Scenario, SixCrashesEndInSpielende) {
  // An obstacle right above the boat: every attempt crashes in its first frame.
  Scenario sc{.course = "280,95,320,112,4\r\n600,0,601,1,9\r\n-1\r\n", .script = "wait Shift\n"};
  const auto r = run(sc);
  EXPECT_EQ(r.status, 0);
  const auto frames = r.frames();
  ASSERT_EQ(frames.size(), 6u);
  for (std::size_t n = 0; n < 6; ++n) {
    EXPECT_EQ(traceNumber(frames[n], "lives"), 5.0 - static_cast<double>(n));
    EXPECT_EQ(traceField(frames[n], "end"), "\"crash\"");
  }
  EXPECT_TRUE(r.hasEvent("gameover"));
  EXPECT_FALSE(r.hasEvent("victory"));
  // The end screen: cleared (colour 0, shown light cyan) with the text in red.
  EXPECT_EQ(r.paletteEntry0, 11);
  int red = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 72; ++x) red += r.pixel(x, y) == 4;
  EXPECT_GT(red, 20);
  EXPECT_EQ(r.pixel(300, 130), 0);
}

TEST(Scenario, KeyDuringTheCrashWaitIsReadByTheRestartedCourse) {
  // Esc pressed during the one-second wait ends the program at the first key
  // poll of the restarted course; the restart itself reset the boat.
  Scenario sc{.course = "280,95,320,112,4\r\n600,0,601,1,9\r\n-1\r\n",
              .script = "wait Shift\nframe 1 Up Up Space\nwait Esc\n"};
  const auto r = run(sc);
  EXPECT_EQ(r.status, 0);
  const auto frames = r.frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(traceField(frames[0], "end"), "\"crash\"");
  EXPECT_EQ(traceNumber(frames[0], "sail"), 2);
  EXPECT_EQ(traceNumber(frames[0], "motorOn"), 1);
  EXPECT_EQ(traceField(frames[1], "end"), "\"esc\"");
  EXPECT_EQ(traceNumber(frames[1], "lives"), 4);
  EXPECT_EQ(traceNumber(frames[1], "heading"), 0);
  EXPECT_EQ(traceNumber(frames[1], "sail"), 0);
  EXPECT_EQ(traceNumber(frames[1], "motorOn"), 0);
  EXPECT_EQ(traceNumber(frames[1], "fuel"), 500);
  EXPECT_EQ(traceNumber(frames[1], "windStrength"), 6);
  EXPECT_EQ(traceNumber(frames[1], "windDir"), traceNumber(frames[0], "windDir"));
}

TEST(Scenario, EmptyCoursesCompleteAndEndInSieg) {
  Scenario sc{.course = "-1\r\n-1\r\n", .script = "wait Shift\n"};
  const auto r = run(sc);
  EXPECT_EQ(r.status, 0);
  const auto frames = r.frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(traceField(frames[0], "end"), "\"complete\"");
  EXPECT_EQ(traceField(frames[0], "probes"), "null");
  EXPECT_EQ(traceNumber(frames[1], "lives"), 5);
  EXPECT_TRUE(r.hasEvent("victory"));
  EXPECT_FALSE(r.hasEvent("crash"));
  // Two melodies of seven notes, each note a tone and a silence.
  int sounding = 0;
  for (const auto& t : r.tones) sounding += t.hz != 0;
  EXPECT_EQ(sounding, 14);
  // Bells: one per terminator read, one per reset after a completed course.
  EXPECT_EQ(r.bells, 4);
}

TEST(Scenario, ManyCourseRestartsKeepAFlatStack) {
  std::string course;
  for (int n = 0; n < 3000; ++n) course += "-1\r\n";
  Scenario sc{.course = course, .script = "wait Shift\n"};
  const auto r = run(sc);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.frames().size(), 3000u);
  EXPECT_TRUE(r.hasEvent("victory"));
}

TEST(Scenario, EscDuringTitleEndsAtTheFirstKeyPoll) {
  Scenario sc{.course = kOpenWaterCourse, .script = "wait Esc\n"};
  const auto r = run(sc);
  EXPECT_EQ(r.status, 0);
  const auto frames = r.frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(traceField(frames[0], "end"), "\"esc\"");
}

TEST(Scenario, SpaceDuringTitleStartsTheMotorInTheFirstFrame) {
  Scenario sc{.course = kOpenWaterCourse, .script = "wait Space\n", .frames = 1};
  const auto r = run(sc);
  ASSERT_EQ(r.frames().size(), 1u);
  EXPECT_EQ(traceNumber(r.frames()[0], "motorOn"), 1);
}

struct FileCase {
  const char* name;
  std::string bytes;
  bool writeFile;
  int status;
  const char* fatal;  // expected fatal message, or nullptr
  bool victory;
};

TEST(Scenario, CourseFileOutcomes) {
  std::string full30, full30Terminated;
  for (int n = 0; n < 30; ++n) full30 += std::to_string(1000 + n) + ",0,1001,1,9\r\n";
  full30Terminated = full30 + "-1\r\n";
  const FileCase cases[] = {
      {"empty file", "", true, 0, nullptr, true},
      {"starts with Ctrl-Z",
       "\x1a"
       "10,20,30,40,4\r\n",
       true, 0, nullptr, true},
      {"missing file", "", false, 1, "File not found", false},
      {"blank line after the last course", "-1\r\n\r\n", true, 1, "Input past end of file", false},
      {"number too large", "1E39,0,0,0,0\r\n", true, 1, "Overflow", false},
      {"ends inside a record", "10,20,30\r\n", true, 1, "Input past end of file", false},
      {"30 obstacles and a terminator", full30Terminated, true, 1, "Course 1 exceeds 30 obstacle slots", false},
  };
  for (const FileCase& c : cases) {
    Scenario sc{.course = c.bytes, .writeCourse = c.writeFile, .script = "wait Shift\n", .frames = 50};
    const auto r = run(sc);
    EXPECT_EQ(r.status, c.status) << c.name;
    if (c.fatal) {
      EXPECT_TRUE(r.hasEvent("fatal")) << c.name;
      bool found = false;
      for (const auto& l : r.trace)
        found |= l.find(std::string("\"message\":\"") + c.fatal + "\"") != std::string::npos;
      EXPECT_TRUE(found) << c.name;
    }
    EXPECT_EQ(r.hasEvent("victory"), c.victory) << c.name;
  }
  // A last course without terminator may use all 30 slots.
  Scenario sc{.course = full30, .script = "wait Shift\n", .frames = 1};
  const auto r = run(sc);
  EXPECT_EQ(r.state.obstacleCount, 30);
  EXPECT_EQ(r.state.courseLength, 1001);
}

TEST(Scenario, OneObstacleCourseIsReadAsWritten) {
  Scenario sc{.course = "10,20,30,40,4\r\n-1\r\n5000,0,5001,1,9\r\n-1\r\n", .script = "wait Shift\n", .frames = 1};
  const auto r = run(sc);
  ASSERT_FALSE(r.trace.empty());
  // The first course is finished at once (length 30); the load events show both.
  std::vector<std::string> loads;
  for (const auto& l : r.trace)
    if (l.find("\"event\":\"load\"") != std::string::npos) loads.push_back(l);
  ASSERT_GE(loads.size(), 1u);
  EXPECT_EQ(traceNumber(loads[0], "obstacleCount"), 1);
  EXPECT_EQ(traceNumber(loads[0], "courseLength"), 30);
}

TEST(Scenario, F10AsksForAnotherCourseFile) {
  Scenario sc{.writeCourse = false,
              .script = "wait F10 \"kurs.dat\" Enter\nwait Shift\n",
              .frames = 2,
              .extraFiles = {{"kurs.dat", kOpenWaterCourse}}};
  const auto r = run(sc);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.state.courseFileName, "kurs.dat");
  EXPECT_EQ(r.frames().size(), 2u);
  // "Dateiname: kurs.dat" stays on row 1 where it lies right of the dividers:
  // its letters are white on the water.
  int white = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 112; x < 160; ++x) white += r.pixel(x, y) == 15;
  EXPECT_GT(white, 10);
}

TEST(Scenario, F10AnswerWithACommaIsAskedAgain) {
  Scenario sc{.writeCourse = false,
              .script = "wait F10 \"a,b\" Enter\nwait \"kurs.dat\" Enter\n",
              .frames = 1,
              .extraFiles = {{"kurs.dat", kOpenWaterCourse}}};
  const auto r = run(sc);
  EXPECT_EQ(r.state.courseFileName, "kurs.dat");
  EXPECT_EQ(r.frames().size(), 1u);
}

// The answer is typed in code page 437 ("ü" is byte 0x81); the file's name is
// held in UTF-8. The bytes as typed are matched first.
TEST(Scenario, F10AnswerInCodePage437FindsAFileNamedInUtf8) {
  const std::string twoObstacles = "29000,0,30000,1,9\r\n29000,5,30000,6,9\r\n-1\r\n";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    int obstacles;
  };
  const Case cases[] = {
      {"UTF-8 name", {{"kurs\xC3\xBC.dat", kOpenWaterCourse}}, 1},
      {"UTF-8 name, other case", {{"KURS\xC3\xBC.DAT", kOpenWaterCourse}}, 1},
      {"the bytes as typed first", {{"kurs\xC3\xBC.dat", kOpenWaterCourse}, {"kurs\x81.dat", twoObstacles}}, 2},
  };
  for (const Case& c : cases) {
    Scenario sc{"", false, "wait F10 \"kurs\xC3\xBC.dat\" Enter\n", "", 1, c.files};
    const auto r = run(sc);
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(r.state.obstacleCount, c.obstacles) << c.name;
  }
}

TEST(Scenario, F10EmptyAnswerIsABadFileName) {
  Scenario sc{.writeCourse = false, .script = "wait F10 Enter\n", .frames = 1};
  const auto r = run(sc);
  EXPECT_EQ(r.status, 1);
  bool found = false;
  for (const auto& l : r.trace) found |= l.find("Bad file name or number") != std::string::npos;
  EXPECT_TRUE(found);
}

TEST(Scenario, CommandLineNumberSetsBusyWaitPasses) {
  struct Case {
    const char* text;
    float delay;
  };
  const Case cases[] = {{"", 0},
                        {"25", 25},
                        {"  1 5", 15},
                        {"2.9", 2.9f},
                        {"-5", -5},
                        {"1e3", 1000},
                        {"&H10", 16},
                        {"x", 0},
                        // The same rule as the course file: tabs skipped also after "&", a blank ends it.
                        {"&H1\t0", 16},
                        {"&o1\t7", 15},
                        {"&H1 0", 1},
                        {"1\t5", 15}};
  for (const Case& c : cases) {
    Scenario sc{.course = kOpenWaterCourse, .script = "wait Shift\n", .commandLine = c.text, .frames = 1};
    const auto r = run(sc);
    EXPECT_EQ(r.state.delayCount, c.delay) << c.text;
  }
  // A number beyond single precision ends the game with "Overflow" before its first frame.
  for (const char* text : {"1E39", "-1D39", "&H1000000000000000000000000000000000"}) {
    Scenario sc{.course = kOpenWaterCourse, .script = "wait Shift\n", .commandLine = text, .frames = 1};
    const auto r = run(sc);
    EXPECT_EQ(r.status, 1) << text;
    bool found = false;
    for (const auto& l : r.trace) found |= l.find("\"event\":\"fatal\",\"message\":\"Overflow\"") != std::string::npos;
    EXPECT_TRUE(found) << text;
    EXPECT_FALSE(r.hasEvent("crash")) << text;
  }
}

}  // namespace
}  // namespace marevol
