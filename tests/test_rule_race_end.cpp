// Crash, course completion and the end of the game as a player meets them:
// the end screens and their pause, the length of the blocking waits and of
// the melody as the clock of the following frame shows them.
#include <gtest/gtest.h>

#include <cmath>

#include "race_frames.hpp"

namespace marevol {
namespace {

using testing::cellText;
using testing::kOpenWaterCourse;
using testing::run;

// An obstacle right above the boat: every attempt crashes in its first frame.
const std::string kCrashCourse = "280,95,320,112,4\r\n600,0,601,1,9\r\n-1\r\n";

std::string repeated(const std::string& line, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += line;
  return out;
}

TEST(RuleRaceEnd, EndScreensAndTheirPause) {
  struct Case {
    const char* what;
    std::string course, script;
    const char* text;
    std::size_t frames, waits;  // race frames; blocking points that took a script line
  };
  const Case cases[] = {
      {"last course completed", "-1\r\n", "wait Shift\nwait\nwait Space\n", "SIEG", 1, 3},
      {"no course in the file", "", "wait Shift\nwait Space\n", "SIEG", 0, 2},
      {"sixth crash", kCrashCourse, "wait Shift\n" + repeated("wait\n", 6) + "wait Space\n", "SPIELENDE", 6, 8},
  };
  for (const Case& c : cases) {
    const auto r = run({.course = c.course, .script = c.script});
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.frames().size(), c.frames) << c.what;
    // The pause waited for its own key press.
    EXPECT_EQ(r.waitsUsed, c.waits) << c.what;
    const int length = static_cast<int>(std::string(c.text).size());
    EXPECT_EQ(cellText(r.pixels.data(), 1, 1, length + 1, 4), std::string(c.text) + " ") << c.what;
    // The pause prompt stands on the next row; below it the screen is cleared.
    int prompt = 0, below = 0;
    for (int y = 8; y < 16; ++y)
      for (int x = 0; x < 640; ++x) prompt += r.pixel(x, y) == 4;
    for (int y = 16; y < 200; ++y)
      for (int x = 0; x < 640; ++x) below += r.pixel(x, y) != 0;
    EXPECT_GT(prompt, 0) << c.what;
    EXPECT_EQ(cellText(r.pixels.data(), 2, 1, 34, 4), "Weiter mit beliebiger Taste . . . ") << c.what;
    EXPECT_EQ(below, 0) << c.what;
    EXPECT_EQ(r.paletteEntry0, 11) << c.what;
  }
}

// A crash after a completed course restarts the course it happened on: the
// completion's hand-over to the next course is used up by its own reset.
TEST(RuleRaceEnd, CrashAfterACompletedCourseRestartsThatCourse) {
  const auto r = run({.course = "-1\r\n" + kCrashCourse + kOpenWaterCourse, .script = "wait Shift\n", .frames = 3});
  const auto frames = r.frames();
  ASSERT_EQ(frames.size(), 3u);
  const char* ends[3] = {"\"complete\"", "\"crash\"", "\"crash\""};
  const double lives[3] = {5, 5, 4};
  for (std::size_t n = 0; n < 3; ++n) {
    EXPECT_EQ(support::traceField(frames[n], "end"), ends[n]) << "frame " << n + 1;
    EXPECT_EQ(support::traceNumber(frames[n], "lives"), lives[n]) << "frame " << n + 1;
  }
  int loads = 0;
  for (const auto& line : r.trace) loads += support::isTraceEvent(line, "load");
  EXPECT_EQ(loads, 2);
}

// The reset sets the strength back to 6 without printing its name: the bar
// shows 6 from the next frame on while the name row keeps the old name.
TEST(RuleRaceEnd, ResetStrengthShowsInTheBarNotTheName) {
  const std::string clock = testing::clockGivingDice(RandomGenerator::kStartSeed, 90);
  ASSERT_FALSE(clock.empty());
  const auto r = run({.course = kCrashCourse, .script = "wait Shift\nclock 1 " + clock + "\n", .frames = 2});
  const auto frames = r.frames();
  ASSERT_EQ(frames.size(), 2u);
  ASSERT_EQ(support::traceNumber(frames[0], "dice"), 90);
  ASSERT_EQ(support::traceNumber(frames[0], "windStrength"), 7);
  ASSERT_EQ(support::traceField(frames[0], "end"), "\"crash\"");
  const double dice = support::traceNumber(frames[1], "dice");
  ASSERT_TRUE(dice != 80 && dice != 90) << "a strength change in frame 2; pick another clock";
  EXPECT_EQ(support::traceNumber(frames[1], "windStrength"), 6);
  EXPECT_EQ(cellText(r.pixels.data(), 9, 1, 14, 4), "starker Wind  ");
  int bar = 0;
  for (int y = 100; y <= 160; ++y) bar += r.pixel(testing::kWindBarX, y) == 4;
  EXPECT_EQ(bar, 30);
}

// The reset leaves the sail shape alone: the first frame of the restarted
// course draws the sail the crashed frame's sailing step chose.
TEST(RuleRaceEnd, RestartDrawsTheSailShapeFromBeforeTheCrash) {
  const auto r = run({.course = kCrashCourse, .script = "wait Shift\nframe 1 Up\n", .frames = 2});
  const auto frames = r.frames();
  ASSERT_EQ(frames.size(), 2u);
  ASSERT_EQ(support::traceField(frames[0], "end"), "\"crash\"");
  ASSERT_EQ(support::traceNumber(frames[0], "sailShape"), 3);  // sail 1, wind abeam from port
  EXPECT_EQ(support::traceNumber(frames[1], "sail"), 0);
  // Frame 2 drew heading 0 at (300, 130) with shape 3: the boom ends at
  // (317, 137); the shape-0 boom of frame 1 ending at (308, 138) was erased.
  EXPECT_EQ(r.pixel(317, 137), 15);
  EXPECT_EQ(r.pixel(308, 138), 9);
}

constexpr std::uint64_t kTick = HeadlessBackend::kTickNs;

// The melody's parts: each of its seven notes sounds for 262 ticks of the
// 1193180/2048 Hz playing clock and is followed by 37 ticks of silence.
const int kMelodyHz[7] = {1047, 1175, 1319, 1397, 1047, 1175, 1047};
double playingTicks(long ticks) { return static_cast<double>(ticks) * 2048.0 / 1193180.0; }
std::uint64_t melodyNs() {
  const auto ns = [](long ticks) { return static_cast<std::uint64_t>(std::round(playingTicks(ticks) * 1e9)); };
  return 7 * (ns(262) + ns(37));
}

// The clock reading of a frame after `elapsed` ns from the default start
// 12:00:00.00, truncated to hundredths.
float clockAfter(std::uint64_t elapsed) {
  const std::uint64_t hundredths = 4320000 + elapsed / 10'000'000;
  return static_cast<float>(static_cast<long double>(hundredths) / 100.0L);
}

TEST(RuleRaceEnd, BlockingWaitsAsTheClockSeesThem) {
  struct Case {
    const char* what;
    std::string course, script;
    std::size_t frame;      // the frame whose clock reading is checked
    std::uint64_t elapsed;  // ns of virtual time before that reading
  };
  // Every frame begins one tick later; a key ends a wait one tick after it began.
  const Case cases[] = {
      {"title runs out (20 s = 364 ticks)", kOpenWaterCourse, "wait\n", 1, (364 + 1) * kTick},
      {"title ended by a key", kOpenWaterCourse, "wait Shift\n", 1, (1 + 1) * kTick},
      {"crash wait runs out (1 s = 18 ticks)", kCrashCourse, "wait Shift\nwait\n", 2, (1 + 1 + 18 + 1) * kTick},
      {"crash wait ended by a key", kCrashCourse, "wait Shift\nwait Shift\n", 2, (1 + 1 + 1 + 1) * kTick},
      {"course completed: melody, then the crash wait", "-1\r\n" + kOpenWaterCourse, "wait Shift\nwait\n", 2,
       (1 + 1 + 18 + 1) * kTick + melodyNs()},
  };
  for (const Case& c : cases) {
    const auto r = run({.course = c.course, .script = c.script, .frames = c.frame});
    const auto frames = r.frames();
    ASSERT_EQ(frames.size(), c.frame) << c.what;
    EXPECT_EQ(std::stof(support::traceField(frames[c.frame - 1], "clock")), clockAfter(c.elapsed)) << c.what;
  }
}

TEST(RuleRaceEnd, CompletionMelody) {
  const auto r = run({.course = "-1\r\n" + kOpenWaterCourse, .script = "wait Shift\n", .frames = 2});
  ASSERT_EQ(r.tones.size(), 14u);
  for (std::size_t n = 0; n < 7; ++n) {
    EXPECT_EQ(r.tones[2 * n].hz, kMelodyHz[n]) << "note " << n;
    EXPECT_DOUBLE_EQ(r.tones[2 * n].seconds, playingTicks(262)) << "note " << n;
    EXPECT_EQ(r.tones[2 * n + 1].hz, 0) << "note " << n;
    EXPECT_DOUBLE_EQ(r.tones[2 * n + 1].seconds, playingTicks(37)) << "note " << n;
  }
}

}  // namespace
}  // namespace marevol
