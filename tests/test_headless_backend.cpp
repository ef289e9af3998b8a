/*
 * Checks the backend that runs the game without a screen, a sound device or a real clock. Each
 * test builds one from script text, drives it with frames, waits or tones, and compares the
 * virtual time and the delivered keys with exact values. Time moves only by whole ticks and tone
 * lengths, so the results do not depend on the speed of the machine. Beginning a frame moves the
 * clock and selects that frame's scripted keys and clock readings, so it has to come before they
 * are asked for.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "machine/fatal.hpp"
#include "platform/headless/headless_backend.hpp"
#include "support/process_memory.hpp"

namespace marevol {
namespace {

// Records what a backend hands over.
struct RecordingSink : KeySink {
  std::vector<KeyDown> keys;
  void keyDown(const KeyDown& key) override { keys.push_back(key); }
};

// Text echo is off, and the default start at noon reads as 4320000 hundredths, the base of most
// expected times below.
HeadlessBackend make(const std::string& script, TimeOfDay start = {12, 0, 0, 0}) {
  return HeadlessBackend(parseScript(script), HeadlessOptions{start, false});
}

// Turns a time of day into one number that can be compared: 12:00:00.00 is 12 * 3600 * 100 =
// 4320000, and the last value of a day is 8639999.
std::int64_t hundredths(const TimeOfDay& t) {
  return ((static_cast<std::int64_t>(t.hours) * 60 + t.minutes) * 60 + t.seconds) * 100 + t.hundredths;
}

TEST(HeadlessBackendTest, VirtualClockReadsTruncatedHundredths) {
  HeadlessBackend b = make("");
  EXPECT_EQ(hundredths(b.timeOfDay()), 4320000);
  // One frame: 54.925494 ms -> 12:00:00.05.
  b.beginFrame(1);
  EXPECT_EQ(b.elapsedNanoseconds(), HeadlessBackend::kTickNs);
  EXPECT_EQ(hundredths(b.timeOfDay()), 4320005);
  // Two ticks are 109.85 ms: truncated to 12:00:00.10, not rounded to .11.
  b.beginFrame(2);
  EXPECT_EQ(hundredths(b.timeOfDay()), 4320010);
  // 19 ticks are 1.043584386 s.
  for (std::uint64_t f = 3; f <= 19; ++f) b.beginFrame(f);
  EXPECT_EQ(b.elapsedNanoseconds(), 1043584386u);
  // The nanoseconds are summed in full and cut to hundredths only when read. Cutting each tick to
  // 5 hundredths first would give 95 after 19 ticks instead of 104.
  EXPECT_EQ(hundredths(b.timeOfDay()), 4320104);
}

TEST(HeadlessBackendTest, ClockWrapsAtMidnight) {
  HeadlessBackend b = make("", TimeOfDay{23, 59, 59, 99});
  const TimeOfDay before = b.timeOfDay();
  EXPECT_EQ(hundredths(before), 8639999);
  b.beginFrame(1);  // + 54.9 ms -> 00:00:00.04
  const TimeOfDay after = b.timeOfDay();
  EXPECT_EQ(after.hours, 0);
  EXPECT_EQ(after.minutes, 0);
  EXPECT_EQ(after.seconds, 0);
  EXPECT_EQ(after.hundredths, 4);
}

TEST(HeadlessBackendTest, ScriptedClockReadingsComeFirstInTheirFrame) {
  // The first number is the frame, the others are readings in seconds since midnight, so 100.25 is
  // expected as 10025 hundredths.
  HeadlessBackend b = make("clock 2 100.25 100.5\n");
  b.beginFrame(1);
  EXPECT_EQ(hundredths(b.timeOfDay()), 4320005);  // no readings for frame 1
  b.beginFrame(2);
  EXPECT_EQ(hundredths(b.timeOfDay()), 10025);
  EXPECT_EQ(hundredths(b.timeOfDay()), 10050);
  EXPECT_EQ(hundredths(b.timeOfDay()), 4320010);  // readings used up: virtual time
  b.beginFrame(3);
  // Three ticks are 164.8 ms, hence 16 hundredths: the scripted readings replaced the answers of
  // frame 2 but did not move the virtual clock.
  EXPECT_EQ(hundredths(b.timeOfDay()), 4320016);
}

TEST(HeadlessBackendTest, FrameKeysAreDeliveredOncePerFrame) {
  HeadlessBackend b = make("frame 2 Up Space\nframe 3 a\n");
  RecordingSink sink;
  b.beginFrame(1);
  b.deliverKeys(sink);
  EXPECT_TRUE(sink.keys.empty());
  b.beginFrame(2);
  b.deliverKeys(sink);
  // The second delivery in the same frame must add nothing, or a game that polls twice would see
  // each key twice.
  b.deliverKeys(sink);
  ASSERT_EQ(sink.keys.size(), 2u);
  EXPECT_EQ(sink.keys[0].scan, KeyDown::kScanUp);
  EXPECT_EQ(sink.keys[1].code, ' ');
  // Frame 3 is skipped by the game (never polled); frame 4 has no keys.
  b.beginFrame(3);
  b.beginFrame(4);
  b.deliverKeys(sink);
  // The key of frame 3 is lost, not carried over to the next frame that is polled.
  EXPECT_EQ(sink.keys.size(), 2u);
}

TEST(HeadlessBackendTest, TimedWaitWithKeysEndsAfterOneTick) {
  HeadlessBackend b = make("wait Space a\n");
  RecordingSink sink;
  // The wait asks for 364 ticks, but the keys of its script line cut it to one.
  EXPECT_TRUE(b.waitTicks(364, WaitKind::Timed, sink));
  EXPECT_EQ(b.elapsedNanoseconds(), HeadlessBackend::kTickNs);
  ASSERT_EQ(sink.keys.size(), 2u);
  EXPECT_EQ(sink.keys[0].code, ' ');
  EXPECT_EQ(sink.keys[1].code, 'a');
  EXPECT_EQ(b.waitsUsed(), 1u);
}

TEST(HeadlessBackendTest, WaitsWithoutKeysByKind) {
  struct Case {
    const char* script;
    WaitKind kind;
    bool keyDown;
    std::uint64_t ticks;  // clock advance
    bool modifierDelivered;
  };
  // Without keys a timed wait runs its full 18 ticks and reports no key. A key wait has no time
  // limit that could end it, so it gets a bare modifier key after one tick; otherwise a short
  // script would hang the run.
  const Case cases[] = {
      {"wait\n", WaitKind::Timed, false, 18, false},  // empty line: the full wait
      {"", WaitKind::Timed, false, 18, false},        // no line left: the full wait
      {"wait\n", WaitKind::KeyPress, true, 1, true},  // empty line: as if a key was pressed
      {"", WaitKind::KeyPress, true, 1, true},
  };
  for (const Case& c : cases) {
    HeadlessBackend b = make(c.script);
    RecordingSink sink;
    EXPECT_EQ(b.waitTicks(c.kind == WaitKind::Timed ? 18 : -1, c.kind, sink), c.keyDown) << c.script;
    EXPECT_EQ(b.elapsedNanoseconds(), c.ticks * HeadlessBackend::kTickNs) << c.script;
    // This must be an ASSERT, because keys[0] is read below.
    ASSERT_EQ(sink.keys.size(), c.modifierDelivered ? 1u : 0u);
    if (c.modifierDelivered) {
      EXPECT_TRUE(sink.keys[0].modifierOnly);
    }
  }
}

TEST(HeadlessBackendTest, LineInputWithoutKeysEndsTheProgram) {
  // A line prompt needs Enter to finish, and a made-up modifier key cannot supply it. The run
  // therefore ends with status 0 and a note on stderr, both for a used-up script and for an empty
  // wait line.
  for (const char* script : {"", "wait\n"}) {
    HeadlessBackend b = make(script);
    RecordingSink sink;
    ::testing::internal::CaptureStderr();
    try {
      b.waitTicks(-1, WaitKind::LineInput, sink);
      ADD_FAILURE() << "no ProgramEnd";
    } catch (const ProgramEnd& e) {
      EXPECT_EQ(e.status, 0);
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("line prompt"), std::string::npos) << err;
    EXPECT_TRUE(sink.keys.empty());
  }
}

TEST(HeadlessBackendTest, WaitLinesAreTakenInOrder) {
  HeadlessBackend b = make("wait a\nwait\nwait b\n");
  RecordingSink sink;
  EXPECT_TRUE(b.waitTicks(18, WaitKind::Timed, sink));
  EXPECT_FALSE(b.waitTicks(18, WaitKind::Timed, sink));
  EXPECT_TRUE(b.waitTicks(-1, WaitKind::LineInput, sink));
  EXPECT_EQ(b.waitsUsed(), 3u);
  ASSERT_EQ(sink.keys.size(), 2u);
  EXPECT_EQ(sink.keys[0].code, 'a');
  EXPECT_EQ(sink.keys[1].code, 'b');
  // The three waits take 1 + 18 + 1 ticks: only the empty line in the middle runs to its full
  // length.
  EXPECT_EQ(b.elapsedNanoseconds(), 20 * HeadlessBackend::kTickNs);
}

// A run of any length keeps the backend's memory flat: tones are counted and
// handed to a listener, not kept.
TEST(HeadlessBackendTest, KeepsNoListThatGrowsWithTheRun) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator keeps no mallinfo figures";
#else
  HeadlessBackend b = make("");
  const std::optional<std::size_t> before = support::heapBytesInUse();
  if (!before) GTEST_SKIP() << "no heap figures from this C library";
  for (int i = 0; i < 100000; ++i) {
    b.playTone(1047, 0.45);
    b.bell();
  }
  // The bound is far below one byte per tone, so even a tiny record kept for each of the 100000
  // tones would break it.
  EXPECT_LT(*support::heapBytesInUse() - *before, 4096u);
  EXPECT_EQ(b.toneCount(), 100000u);
#endif
}

TEST(HeadlessBackendTest, TonesAdvanceTheClockByTheirLength) {
  HeadlessBackend b = make("");
  std::vector<RecordedTone> tones;
  b.setToneListener([&tones](const RecordedTone& t) { tones.push_back(t); });
  b.playTone(1047, 0.45);
  // A tone of 0 Hz is a rest: it is counted, handed to the listener and timed like the others.
  b.playTone(0, 0.0625);
  b.bell();
  b.bell();
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(b.toneCount(), 2u);
  EXPECT_EQ(tones[0].hz, 1047);
  EXPECT_DOUBLE_EQ(tones[0].seconds, 0.45);
  EXPECT_EQ(tones[1].hz, 0);
  // 0.45 s + 0.0625 s = 512500000 ns. The two bells add no time and do not count as tones.
  EXPECT_EQ(b.elapsedNanoseconds(), 512500000u);
  EXPECT_EQ(b.bells(), 2);
  // Lengths that are not a positive finite number take no time.
  b.playTone(440, -1.0);
  // NaN fails every ordered comparison and has no integer value, so such a length must be sorted
  // out before it is turned into nanoseconds.
  b.playTone(440, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(b.elapsedNanoseconds(), 512500000u);
}

TEST(HeadlessBackendTest, BusyWaitIsCountedNotTimed) {
  HeadlessBackend b = make("");
  b.busyWait(25);
  b.busyWait(5);
  // The passes add up, 25 + 5, while the clock stays at zero, so a delay loop cannot shift later
  // time readings.
  EXPECT_EQ(b.busyWaitPasses(), 30u);
  EXPECT_EQ(b.elapsedNanoseconds(), 0u);
}

TEST(HeadlessBackendTest, EchoFollowsOptions) {
  EXPECT_FALSE(HeadlessBackend(Script{}, HeadlessOptions{{12, 0, 0, 0}, false}).echoText());
  // Default options leave the echo on, which is why the other tests switch it off explicitly.
  EXPECT_TRUE(HeadlessBackend(Script{}, HeadlessOptions{}).echoText());
}

}  // namespace
}  // namespace marevol
