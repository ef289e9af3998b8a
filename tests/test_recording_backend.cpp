// The recorder and the window replayer against a scripted stand-in window: a
// recorded session, replayed headless or in the (stand-in) window, hands the
// game the same keys at the same calls, ends the same waits and gives the same
// clock readings.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "machine/fatal.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/recording_backend.hpp"
#include "platform/replay_backend.hpp"
#include "platform/script.hpp"

namespace marevol {
namespace {

constexpr KeyDown kRight = KeyDown::extended(KeyDown::kScanRight);
constexpr KeyDown kUp = KeyDown::extended(KeyDown::kScanUp);
constexpr KeyDown kF10 = KeyDown::extended(KeyDown::kScanF10);
constexpr KeyDown kF1 = KeyDown::extended(59);
constexpr KeyDown kShift = KeyDown::modifier();
constexpr KeyDown kEnter = KeyDown::character(13);
constexpr KeyDown kEsc = KeyDown::character(27);
constexpr KeyDown kSpace = KeyDown::character(' ');
constexpr KeyDown kTab = KeyDown::character(9);
constexpr KeyDown kUmlaut = KeyDown::character(0x81);  // code page 437 "ü"

KeyDown ch(char c) { return KeyDown::character(static_cast<std::uint8_t>(c)); }

TimeOfDay at(int h, int m, int s, int c) { return TimeOfDay{h, m, s, c}; }

std::string text(const TimeOfDay& t) { return clockText(t); }

std::string text(const std::vector<KeyDown>& keys) {
  std::string out;
  for (const KeyDown& k : keys) out += (out.empty() ? "" : " ") + keyName(k);
  return out;
}

struct CollectingSink : KeySink {
  std::vector<KeyDown> keys;
  void keyDown(const KeyDown& key) override { keys.push_back(key); }
};

// A stand-in for the window: hands over prepared keys and clock readings in
// the order they are asked for, and logs every call.
class FakeWindow : public Backend {
 public:
  std::deque<std::vector<KeyDown>> deliveries;  // one entry per deliverKeys call
  std::deque<std::vector<KeyDown>> waits;       // one entry per waitTicks call
  std::deque<TimeOfDay> clock;
  std::vector<std::string> log;
  bool endInWait = false;  // the window is closed during the next wait

  void present(const Screen&) override { log.push_back("present"); }
  void beginFrame(std::uint64_t frame) override { log.push_back("beginFrame " + std::to_string(frame)); }
  void busyWait(std::uint64_t passes) override { log.push_back("busyWait " + std::to_string(passes)); }
  void deliverKeys(KeySink& sink) override {
    log.push_back("deliverKeys");
    if (deliveries.empty()) return;
    for (const KeyDown& k : deliveries.front()) sink.keyDown(k);
    deliveries.pop_front();
  }
  TimeOfDay timeOfDay() override {
    log.push_back("timeOfDay");
    if (clock.empty()) return at(1, 2, 3, 4);
    const TimeOfDay t = clock.front();
    clock.pop_front();
    return t;
  }
  bool waitTicks(std::int64_t ticks, WaitKind, KeySink& sink) override {
    log.push_back("waitTicks " + std::to_string(ticks));
    if (endInWait) throw ProgramEnd{0};
    if (waits.empty()) return false;
    const std::vector<KeyDown> keys = waits.front();
    waits.pop_front();
    for (const KeyDown& k : keys) sink.keyDown(k);
    return !keys.empty();
  }
  void playTone(int hz, double seconds) override {
    log.push_back("playTone " + std::to_string(hz) + " " + std::to_string(seconds));
  }
  void bell() override { log.push_back("bell"); }
};

// One call of the game on its backend, with what the stand-in window produces
// for it in the recorded run.
struct Step {
  enum Kind { Frame, Deliver, Clock, Wait, Tone } kind = Frame;
  std::uint64_t frame = 0;              // Frame
  std::vector<KeyDown> keys;            // Deliver, Wait: typed in the window
  TimeOfDay reading{};                  // Clock: the window's clock
  std::int64_t ticks = 0;               // Wait
  WaitKind waitKind = WaitKind::Timed;  // Wait
  int hz = 0;                           // Tone
};

Step frame(std::uint64_t n) {
  Step s;
  s.frame = n;
  return s;
}
Step deliver(std::vector<KeyDown> keys = {}) {
  Step s;
  s.kind = Step::Deliver;
  s.keys = std::move(keys);
  return s;
}
Step clockReading(TimeOfDay t) {
  Step s;
  s.kind = Step::Clock;
  s.reading = t;
  return s;
}
Step wait(std::int64_t ticks, WaitKind kind, std::vector<KeyDown> keys = {}) {
  Step s;
  s.kind = Step::Wait;
  s.ticks = ticks;
  s.waitKind = kind;
  s.keys = std::move(keys);
  return s;
}
Step tone(int hz) {
  Step s;
  s.kind = Step::Tone;
  s.hz = hz;
  return s;
}

// Fills the stand-in window with what the steps type and read.
void prepare(FakeWindow& w, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    if (s.kind == Step::Deliver) w.deliveries.push_back(s.keys);
    // A line-input wait with nothing typed is one the held keys serve.
    if (s.kind == Step::Wait && !(s.waitKind == WaitKind::LineInput && s.keys.empty())) w.waits.push_back(s.keys);
    if (s.kind == Step::Clock) w.clock.push_back(s.reading);
  }
}

// Runs the steps against a backend; one line per step of what the game saw.
std::vector<std::string> play(Backend& b, const std::vector<Step>& steps) {
  std::vector<std::string> seen;
  for (const Step& s : steps) {
    switch (s.kind) {
      case Step::Frame:
        b.beginFrame(s.frame);
        b.busyWait(3);
        seen.push_back("frame " + std::to_string(s.frame));
        break;
      case Step::Deliver: {
        CollectingSink got;
        b.deliverKeys(got);
        seen.push_back("keys [" + text(got.keys) + "]");
        break;
      }
      case Step::Clock: seen.push_back("clock " + text(b.timeOfDay())); break;
      case Step::Wait: {
        CollectingSink got;
        const bool ended = b.waitTicks(s.ticks, s.waitKind, got);
        seen.push_back(std::string("wait ") + (ended ? "ended" : "ran out") + " [" + text(got.keys) + "]");
        break;
      }
      case Step::Tone:
        b.playTone(s.hz, 0.45);
        seen.push_back("tone");
        break;
    }
  }
  return seen;
}

struct Recorded {
  std::vector<std::string> seen;
  std::string script;
};

Recorded record(const std::vector<Step>& steps) {
  FakeWindow w;
  prepare(w, steps);
  std::ostringstream out;
  Recorded r;
  {
    RecordingBackend rec(w, out);
    r.seen = play(rec, steps);
  }
  r.script = out.str();
  return r;
}

// Lines of a script without its comments.
std::vector<std::string> commands(const std::string& script) {
  std::vector<std::string> lines;
  std::istringstream in(script);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

TEST(RecordingBackendTest, WritesFrameKeysWaitsAndClockReadings) {
  const Recorded r = record({
      wait(364, WaitKind::Timed, {kSpace}),  // the title, ended by Space
      frame(1),
      clockReading(at(10, 0, 0, 5)),
      deliver({kRight, kRight}),
      frame(2),
      clockReading(at(10, 0, 0, 11)),
      clockReading(at(10, 0, 0, 16)),
      deliver(),
      wait(54, WaitKind::Timed),  // a wait that runs out
      frame(3),
      deliver({kUp}),
  });
  EXPECT_EQ(commands(r.script), (std::vector<std::string>{
                                    "wait Space",
                                    "clock 1 36000.05",
                                    "frame 1 Right Right",
                                    "clock 2 36000.11 36000.16",
                                    "wait",
                                    "frame 3 Up",
                                }));
  EXPECT_EQ(r.seen, (std::vector<std::string>{
                        "wait ended [Space]",
                        "frame 1",
                        "clock 36000.05",
                        "keys [Right Right]",
                        "frame 2",
                        "clock 36000.11",
                        "clock 36000.16",
                        "keys []",
                        "wait ran out []",
                        "frame 3",
                        "keys [Up]",
                    }));
  // The end of the session is noted for whoever replays it.
  EXPECT_NE(r.script.find("# session ended in frame 3\n"), std::string::npos);
}

TEST(RecordingBackendTest, KeysNoReplayCouldHandOverAreHeldForTheNextPointThatCan) {
  const Recorded r = record({
      // Typed while the title was being drawn: delivered before the title wait
      // and before any race frame, where no script line can place them.
      deliver({ch('a')}),
      wait(364, WaitKind::Timed, {kShift}),
      frame(1),
      deliver({kRight}),
      // A second delivery in the frame (before a crash wait): held, and the
      // wait that runs out does not take them.
      deliver({kUp}),
      wait(54, WaitKind::Timed),
      // The next frame's delivery hands them over.
      frame(2),
      deliver({kEsc}),
      // Held keys go down ahead of the key that ends a wait, but never end a
      // wait by themselves.
      deliver({ch('b')}),
      wait(54, WaitKind::Timed, {kSpace}),
      deliver({ch('c')}),
      wait(-1, WaitKind::KeyPress),
      wait(-1, WaitKind::KeyPress, {ch('d')}),
  });
  EXPECT_EQ(r.seen, (std::vector<std::string>{
                        "keys []",
                        "wait ended [a Shift]",
                        "frame 1",
                        "keys [Right]",
                        "keys []",
                        "wait ran out []",
                        "frame 2",
                        "keys [Up Esc]",
                        "keys []",
                        "wait ended [b Space]",
                        "keys []",
                        "wait ran out []",
                        "wait ended [c d]",
                    }));
  EXPECT_EQ(commands(r.script), (std::vector<std::string>{
                                    "wait a Shift",
                                    "frame 1 Right",
                                    "wait",
                                    "frame 2 Up Esc",
                                    "wait \"b \"",
                                    "wait",
                                    "wait \"cd\"",
                                }));
}

TEST(RecordingBackendTest, LineInputTakesHeldKeysAtOnce) {
  FakeWindow w;
  std::ostringstream out;
  RecordingBackend rec(w, out);
  w.deliveries = {{}, {ch('k'), ch('1')}};
  w.waits = {{kEnter}};
  CollectingSink sink;
  rec.deliverKeys(sink);  // the title's delivery
  rec.deliverKeys(sink);  // the line editor's: "k1" typed while the prompt was drawn
  EXPECT_TRUE(sink.keys.empty());
  EXPECT_TRUE(rec.waitTicks(-1, WaitKind::LineInput, sink));
  EXPECT_EQ(text(sink.keys), "k 1");
  EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "waitTicks -1"), 0) << "no need to block: the keys are there";
  EXPECT_TRUE(rec.waitTicks(-1, WaitKind::LineInput, sink));
  EXPECT_EQ(text(sink.keys), "k 1 Enter");
  EXPECT_EQ(commands(out.str()), (std::vector<std::string>{"wait \"k1\"", "wait Enter"}));
}

TEST(RecordingBackendTest, ClockReadingsBeforeTheFirstFrameAreLeftOut) {
  const Recorded r = record({clockReading(at(9, 0, 0, 0)), frame(1), clockReading(at(9, 0, 0, 5))});
  EXPECT_EQ(r.seen, (std::vector<std::string>{"clock 32400.00", "frame 1", "clock 32400.05"}));
  EXPECT_EQ(commands(r.script), (std::vector<std::string>{"clock 1 32400.05"}));
}

TEST(RecordingBackendTest, LinesAreOnTheStreamAsSoonAsTheyHappen) {
  FakeWindow w;
  std::ostringstream out;
  RecordingBackend rec(w, out);
  CollectingSink sink;
  w.waits = {{kSpace}};
  rec.waitTicks(364, WaitKind::Timed, sink);
  EXPECT_EQ(commands(out.str()), std::vector<std::string>{"wait Space"});
  rec.beginFrame(1);
  w.deliveries = {{kRight}};
  rec.deliverKeys(sink);
  EXPECT_EQ(commands(out.str()), (std::vector<std::string>{"wait Space", "frame 1 Right"}));
  // Clock readings are written before the program blocks, where a session is
  // most likely to be cut off.
  w.clock = {at(12, 0, 0, 5)};
  rec.timeOfDay();
  rec.playTone(1047, 0.45);
  EXPECT_EQ(commands(out.str()), (std::vector<std::string>{"wait Space", "frame 1 Right", "clock 1 43200.05"}));
}

TEST(RecordingBackendTest, AWaitThatEndsTheProgramLeavesNoLine) {
  FakeWindow w;
  std::ostringstream out;
  {
    RecordingBackend rec(w, out);
    rec.beginFrame(1);
    w.endInWait = true;
    CollectingSink sink;
    EXPECT_THROW(rec.waitTicks(54, WaitKind::Timed, sink), ProgramEnd);
  }
  EXPECT_TRUE(commands(out.str()).empty());
}

TEST(RecordingBackendTest, ForwardsDisplaySoundAndPacing) {
  FakeWindow w;
  std::ostringstream out;
  RecordingBackend rec(w, out);
  Screen screen;
  rec.beginFrame(7);
  rec.busyWait(1234);
  rec.present(screen);
  rec.playTone(1175, 0.5);
  rec.bell();
  EXPECT_EQ(w.log,
            (std::vector<std::string>{"beginFrame 7", "busyWait 1234", "present", "playTone 1175 0.500000", "bell"}));
}

// Sessions for the round trip: each is recorded, and the recording replayed
// headless and in the stand-in window must give the game what it saw.
struct Session {
  const char* name;
  std::vector<Step> steps;
};

const std::vector<Session>& sessions() {
  static const std::vector<Session> table = {
      {"title ended by Space, frames with keys and several readings",
       {wait(364, WaitKind::Timed, {kSpace}), frame(1), clockReading(at(23, 59, 59, 99)), deliver({kSpace, kRight}),
        frame(2), clockReading(at(0, 0, 0, 4)), clockReading(at(0, 0, 0, 4)), deliver(),
        // A reading after the key poll goes on a second line of the frame.
        clockReading(at(0, 0, 0, 9)), frame(3), deliver({kEsc})}},
      {"title runs out, a crash wait ended by a key, keys typed during a melody",
       {deliver(), wait(364, WaitKind::Timed), frame(1), clockReading(at(8, 30, 0, 0)), deliver(), tone(1047), tone(0),
        deliver({kUp, kUp}), wait(36, WaitKind::Timed, {kF1}), frame(2), deliver()}},
      {"F10 under the title and a typed file name",
       {wait(364, WaitKind::Timed, {kF10}), deliver({ch('x')}), wait(-1, WaitKind::LineInput),
        wait(-1, WaitKind::LineInput, {kUmlaut, ch('"'), ch('\\'), ch(' ')}), deliver(),
        wait(-1, WaitKind::LineInput, {kEnter}), frame(1), deliver({kTab})}},
      {"held keys and a key-press pause at the end of the game",
       {wait(364, WaitKind::Timed, {kShift}), frame(1), deliver({kRight}), deliver({ch('q')}),
        wait(54, WaitKind::Timed), deliver(), wait(-1, WaitKind::KeyPress, {kShift, kSpace})}},
      {"a session with no keys at all",
       {wait(364, WaitKind::Timed), frame(1), clockReading(at(12, 0, 0, 0)), deliver(), frame(2), deliver()}},
  };
  return table;
}

void PrintTo(const Session& s, std::ostream* os) { *os << s.name; }

class RoundTripTest : public ::testing::TestWithParam<Session> {};

TEST_P(RoundTripTest, ReplaysGiveTheGameWhatTheRecordedRunGaveIt) {
  const Session& s = GetParam();
  const Recorded r = record(s.steps);

  HeadlessBackend headless(parseScript(r.script), HeadlessOptions{at(3, 0, 0, 0), false});
  EXPECT_EQ(play(headless, s.steps), r.seen) << r.script;

  FakeWindow window;
  // Keys typed into the window during the replay are not the game's.
  window.deliveries.assign(20, {ch('z')});
  ReplayBackend replay(window, parseScript(r.script), at(3, 0, 0, 0));
  EXPECT_EQ(play(replay, s.steps), r.seen) << r.script;
}

INSTANTIATE_TEST_SUITE_P(Sessions, RoundTripTest, ::testing::ValuesIn(sessions()),
                         [](const ::testing::TestParamInfo<Session>& info) {
                           return "Session" + std::to_string(info.index);
                         });

TEST(ReplayBackendTest, TheWindowShowsPlaysAndPacesWhileTheScriptDecides) {
  FakeWindow window;
  ReplayBackend replay(window, parseScript("wait Space\nframe 1 Right\nclock 1 100.5\nwait\n"));
  Screen screen;
  CollectingSink sink;

  // A wait ended by its scripted key lasts one tick in the window too.
  EXPECT_TRUE(replay.waitTicks(364, WaitKind::Timed, sink));
  replay.beginFrame(1);
  replay.busyWait(10);
  EXPECT_EQ(clockText(replay.timeOfDay()), "100.50");
  // The window's own clock is never asked.
  replay.deliverKeys(sink);
  replay.present(screen);
  replay.playTone(1319, 0.45);
  replay.bell();
  // An empty wait line: the wait runs its full length in the window.
  EXPECT_FALSE(replay.waitTicks(36, WaitKind::Timed, sink));
  EXPECT_EQ(text(sink.keys), "Space Right");
  EXPECT_EQ(window.log, (std::vector<std::string>{"waitTicks 1", "beginFrame 1", "busyWait 10", "deliverKeys",
                                                  "present", "playTone 1319 0.450000", "bell", "waitTicks 36"}));
  EXPECT_EQ(replay.script().toneCount(), 1u);
  EXPECT_EQ(replay.script().bells(), 1);
}

TEST(ReplayBackendTest, KeysTypedIntoTheWindowDoNotCutAWaitShort) {
  FakeWindow window;
  // A key typed during the replay's 36-tick wait ends the window's wait early.
  window.waits = {{ch('z')}};
  ReplayBackend replay(window, parseScript("wait\n"));
  CollectingSink sink;
  EXPECT_FALSE(replay.waitTicks(36, WaitKind::Timed, sink));
  EXPECT_TRUE(sink.keys.empty());
  // The window is asked to go on waiting for what is left of the 36 ticks.
  ASSERT_EQ(window.log.size(), 2u);
  EXPECT_EQ(window.log[0], "waitTicks 36");
  const std::int64_t rest = std::stoll(window.log[1].substr(std::string("waitTicks ").size()));
  EXPECT_GE(rest, 1);
  EXPECT_LE(rest, 36);
}

TEST(ReplayBackendTest, ScriptThatEndsAtALinePromptEndsTheProgram) {
  FakeWindow window;
  ReplayBackend replay(window, parseScript("wait F10\n"));
  CollectingSink sink;
  EXPECT_TRUE(replay.waitTicks(364, WaitKind::Timed, sink));
  EXPECT_THROW(replay.waitTicks(-1, WaitKind::LineInput, sink), ProgramEnd);
}

}  // namespace
}  // namespace marevol
