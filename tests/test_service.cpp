/*
 * Drives a Service against a backend and checks what comes out: key buffer, virtual ticks, screen,
 * echoed text, tones and trace lines. Most cases build a Rig, whose script says which keys arrive
 * in which frame or wait and what the clock reads. Scripted keys reach the buffer only when a key
 * poll or a wait has the backend deliver them, so the order of beginFrame, startKeyPoll and the
 * waits decides each result. Where the order of backend calls is itself the subject, CallLog takes
 * the place of the headless backend.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "machine/fatal.hpp"
#include "machine/service.hpp"
#include "platform/headless/headless_backend.hpp"
#include "program/trace.hpp"

namespace marevol {
namespace {

// An empty result means no key was waiting. Extended keys come as a NUL and a second character, so
// they are compared with std::string("\0H", 2); a bare literal would end at the NUL and look like
// no key.
std::string text(const KeyText& k) { return std::string(k.view()); }

// A service on the headless backend with a script, echo off unless asked.
struct Rig {
  // The virtual clock starts at noon, which the clock test relies on when it expects 43200.05 s
  // after one tick.
  explicit Rig(const std::string& script, bool echo = false, std::string_view commandLine = "")
      : backend(parseScript(script), HeadlessOptions{{12, 0, 0, 0}, echo}), service(backend, commandLine) {}
  std::uint64_t ticks() const { return backend.elapsedNanoseconds() / HeadlessBackend::kTickNs; }
  // Must stay declared before service: members are constructed in this order, and the service is
  // built from the backend.
  HeadlessBackend backend;
  Service service;
};

// Splits captured standard output into lines.
std::vector<std::string> lines(const std::string& out) {
  std::vector<std::string> result;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// --- keyboard through the service ---

TEST(ServiceTest, KeysEnterTheBufferAtTheKeyPoll) {
  Rig r("frame 1 a Up Esc\n");
  r.service.beginFrame();
  EXPECT_EQ(text(r.service.keyboard().readKey()), "");  // typed, but the poll has not begun
  r.service.startKeyPoll();
  EXPECT_EQ(text(r.service.keyboard().readKey()), "a");
  EXPECT_EQ(text(r.service.keyboard().readKey()), std::string("\0H", 2));
  EXPECT_EQ(text(r.service.keyboard().readKey()), "\x1b");
  EXPECT_EQ(text(r.service.keyboard().readKey()), "");
}

TEST(ServiceTest, FramesAreCountedAndEachAdvancesTheClockOneTick) {
  // The key belongs to frame 3, so it must come out at the one key poll after three frames.
  Rig r("frame 3 x\n");
  for (int i = 0; i < 3; ++i) r.service.beginFrame();
  EXPECT_EQ(r.service.frame(), 3u);
  EXPECT_EQ(r.ticks(), 3u);
  r.service.startKeyPoll();
  EXPECT_EQ(text(r.service.keyboard().readKey()), "x");
}

// --- waits ---

TEST(ServiceTest, SecondsToTicks) {
  struct Case {
    int n;
    std::int64_t ticks;
  };
  // 18n + n/5 rounded, remainders 3 and 4 rounding up.
  const Case cases[] = {
      {1, 18},  {2, 36},   {3, 55},   {4, 73},   {5, 91}, {6, 109}, {7, 127}, {8, 146},
      {9, 164}, {10, 182}, {20, 364}, {23, 419}, {0, 0},  {-1, 0},  {-20, 0}, {2147483647, 39084202375}};
  for (const Case& c : cases) EXPECT_EQ(Service::secondsToTicks(c.n), c.ticks) << c.n;
}

TEST(ServiceTest, UninterruptedWaitTakesItsTicks) {
  for (int n : {1, 3, 20}) {
    // A wait line without keys lets the wait run its full length, 364 ticks for 20 s.
    Rig r("wait\n");
    r.service.waitSeconds(n);
    EXPECT_EQ(r.ticks(), static_cast<std::uint64_t>(Service::secondsToTicks(n))) << n;
  }
}

TEST(ServiceTest, KeyThatEndsAWaitStaysInTheBuffer) {
  Rig r("wait Space\n");
  r.service.waitSeconds(20);
  // The key comes with the first tick, so 1 of the possible 364 ticks has passed. The wait only
  // notices the key; reading it is left to the caller.
  EXPECT_EQ(r.ticks(), 1u);
  EXPECT_EQ(text(r.service.keyboard().readKey()), " ");
  EXPECT_EQ(text(r.service.keyboard().readKey()), "");
}

TEST(ServiceTest, KeyTypedBeforeTheWaitDoesNotShortenIt) {
  // The key goes down in frame 1, whose key poll never comes; the wait that
  // follows finds it already waiting.
  Rig r("frame 1 x\n");
  r.service.beginFrame();
  r.service.waitSeconds(1);
  // One tick for the frame and 18 for the full second. A wait that counted the key already in the
  // buffer would end early.
  EXPECT_EQ(r.ticks(), 1u + 18u);
  EXPECT_EQ(text(r.service.keyboard().readKey()), "x");
}

TEST(ServiceTest, F10UnderTrapEndsTheWaitWithoutAKey) {
  Rig r("wait F10\n");
  // Under the trap F10 sets a pending flag instead of entering the buffer, yet still counts as the
  // key that ends the wait. takeF10Pending clears the flag as it reports it, hence true and then
  // false.
  r.service.keyboard().enableF10Trap();
  r.service.waitSeconds(20);
  EXPECT_EQ(r.ticks(), 1u);
  EXPECT_EQ(text(r.service.keyboard().readKey()), "");
  EXPECT_TRUE(r.service.keyboard().takeF10Pending());
  EXPECT_FALSE(r.service.keyboard().takeF10Pending());
}

TEST(ServiceTest, F10WithTrapOffIsReadAsAKey) {
  Rig r("wait F10\n");
  r.service.keyboard().enableF10Trap();
  // Switching the trap on first shows that switching it off brings back the ordinary two-character
  // key and leaves no pending flag.
  r.service.keyboard().disableF10Trap();
  r.service.waitSeconds(20);
  EXPECT_EQ(r.ticks(), 1u);
  EXPECT_EQ(text(r.service.keyboard().readKey()), std::string("\0D", 2));
  EXPECT_FALSE(r.service.keyboard().takeF10Pending());
}

// A wait ends on a key going down, not on the buffer gaining a character: a modifier produces no
// text but still stops the wait after one tick.
TEST(ServiceTest, ModifierOnlyKeyEndsTheWaitAndLeavesNothing) {
  for (const char* script : {"wait Shift\n", "wait Ctrl\n", "wait Alt\n"}) {
    Rig r(script);
    r.service.waitSeconds(20);
    EXPECT_EQ(r.ticks(), 1u) << script;
    EXPECT_EQ(text(r.service.keyboard().readKey()), "") << script;
  }
}

// A backend that records the order of the calls it gets.
class CallLog : public Backend {
 public:
  std::vector<std::string> calls;
  void present(const Screen&) override { calls.push_back("present"); }
  void beginFrame(std::uint64_t frame) override { calls.push_back("frame " + std::to_string(frame)); }
  void busyWait(std::uint64_t passes) override { calls.push_back("busy " + std::to_string(passes)); }
  void deliverKeys(KeySink&) override { calls.push_back("deliver"); }
  TimeOfDay timeOfDay() override { return {}; }
  bool waitTicks(std::int64_t ticks, WaitKind kind, KeySink& sink) override {
    // Indexed by the numeric value of WaitKind, so the names must stay in the order of its
    // enumerators.
    const char* names[] = {"timed", "keypress", "line"};
    calls.push_back("wait " + std::to_string(ticks) + " " + names[static_cast<int>(kind)]);
    sink.keyDown(KeyDown::character(13));  // Enter: ends a line input at once
    return true;
  }
  void playTone(int hz, double) override { calls.push_back("tone " + std::to_string(hz)); }
  void bell() override { calls.push_back("bell"); }
};

TEST(ServiceTest, BlockingCallsDeliverAndPresentBeforeTheyWait) {
  CallLog log;
  Service s(log, "");
  s.waitSeconds(1);
  // Keys are delivered first, so that those typed earlier are in the buffer before the wait
  // starts, and the screen is presented so that the player sees the current picture while waiting.
  // A timed wait passes its ticks, 18 for one second; the waits for keys below pass -1.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"deliver", "present", "wait 18 timed"}));
  log.calls.clear();
  // The Enter sent by CallLog's waitTicks is still in the buffer after a timed wait; it is removed
  // so that the pause starts with none.
  s.keyboard().clear();
  s.pause();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"deliver", "present", "wait -1 keypress"}));
  log.calls.clear();
  s.waitForAnyKey();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"deliver", "present", "wait -1 keypress"}));
  log.calls.clear();
  // waitForAnyKey leaves its Enter in the buffer as well, and the line input is to start without
  // it.
  s.keyboard().clear();
  EXPECT_EQ(s.readLine("?"), "");
  EXPECT_EQ(log.calls, (std::vector<std::string>{"deliver", "present", "wait -1 line"}));
  log.calls.clear();
  s.beginFrame();
  s.busyWait(7);
  s.startKeyPoll();
  s.soundBell();
  s.present();
  // The key poll shows the frame as it stands, then takes the keys.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"frame 1", "busy 7", "present", "deliver", "bell", "present"}));
}

// --- clock ---

TEST(ServiceTest, ClockSecondsFromTheTimeOfDay) {
  // The numbers after the frame are handed out one per clockSeconds call. Once the five are used
  // up, the sixth call falls back to the virtual clock.
  Rig r("clock 1 0 43200.05 86399.99 3725.5 0.01\n");
  r.service.beginFrame();
  EXPECT_EQ(r.service.clockSeconds(), 0.0f);
  EXPECT_EQ(r.service.clockSeconds(), 43200.05f);
  EXPECT_EQ(r.service.clockSeconds(), 86399.99f);
  EXPECT_EQ(r.service.clockSeconds(), 3725.5f);
  EXPECT_EQ(r.service.clockSeconds(), 0.01f);
  // The virtual clock after one tick: 12:00:00.05.
  EXPECT_EQ(r.service.clockSeconds(), 43200.05f);
}

// --- sound ---

TEST(ServiceTest, MelodyPlaysItsTonesAndTracesThem) {
  Rig r("");
  std::ostringstream out;
  Trace trace(out);
  r.service.setTrace(&trace);
  std::vector<RecordedTone> tones;
  r.backend.setToneListener([&tones](const RecordedTone& t) { tones.push_back(t); });
  r.service.playMelody("cdefcdc");

  // One frequency per letter of the melody. Each letter gives two recorded tones, a sounding one
  // at an even index and a silent one with 0 Hz after it, so seven letters make 14 entries.
  const std::vector<int> hz = {1047, 1175, 1319, 1397, 1047, 1175, 1047};
  // About 0.4497 s of sound and 0.0635 s of silence, 0.5132 s a note.
  const double sounding = 262 * 2048.0 / 1193180.0, silent = 37 * 2048.0 / 1193180.0;
  ASSERT_EQ(tones.size(), 14u);
  EXPECT_EQ(r.backend.toneCount(), 14u);
  for (std::size_t i = 0; i < hz.size(); ++i) {
    EXPECT_EQ(tones[2 * i].hz, hz[i]) << i;
    EXPECT_DOUBLE_EQ(tones[2 * i].seconds, sounding) << i;
    EXPECT_EQ(tones[2 * i + 1].hz, 0) << i;
    EXPECT_DOUBLE_EQ(tones[2 * i + 1].seconds, silent) << i;
  }
  // About 3.6 s of virtual time.
  EXPECT_NEAR(static_cast<double>(r.backend.elapsedNanoseconds()) * 1e-9, 7 * (sounding + silent), 1e-6);

  const std::vector<std::string> traced = lines(out.str());
  // The silent gaps are recorded by the backend but not traced, so there are 7 lines for 14 tones.
  ASSERT_EQ(traced.size(), 7u);
  for (std::size_t i = 0; i < hz.size(); ++i) {
    // rfind with position 0 matches only at the start of the line, so this is a prefix test:
    // digits after 449.70 and later fields are left open.
    EXPECT_EQ(traced[i].rfind("{\"event\":\"tone\",\"hz\":" + std::to_string(hz[i]) + ",\"ms\":449.70", 0), 0u)
        << traced[i];
  }
}

TEST(ServiceTest, BellIsRecordedAndTraced) {
  Rig r("");
  r.service.soundBell();  // without a trace
  std::ostringstream out;
  Trace trace(out);
  r.service.setTrace(&trace);
  r.service.soundBell();
  // Both bells reach the backend, but only the second was rung with a trace set, so the trace
  // holds one line.
  EXPECT_EQ(r.backend.bells(), 2);
  EXPECT_EQ(out.str(), "{\"event\":\"bell\"}\n");
}

// --- command line ---

TEST(ServiceTest, CommandLineText) {
  struct Case {
    const char* raw;
    const char* text;
  };
  // Leading blanks and tabs go, and so does the line end, but a trailing blank stays, as in "1 2
  // ".
  const Case cases[] = {
      {"  25 x", "25 X"}, {"", ""},         {"   ", ""},      {"abc xyz", "ABC XYZ"},
      {"\t 7", "7"},      {"12\r\n", "12"}, {"1 2 ", "1 2 "}, {"a\x81z", "A\x81Z"},  // only a..z change
  };
  for (const Case& c : cases) EXPECT_EQ(Service::normaliseCommandLine(c.raw), c.text) << c.raw;
  CallLog log;
  Service s(log, "  25 x");
  EXPECT_EQ(s.commandLineText(), "25 X");
}

// --- line input ---

TEST(ServiceTest, TakeAnswer) {
  struct Case {
    const char* line;
    bool ok;
    const char* answer;
  };
  // A false result means that text was left after the answer, which makes readLine ask again.
  // Outer blanks are dropped unless they stand inside quotes.
  const Case cases[] = {
      {"kurs1.dat", true, "kurs1.dat"},
      {"  kurs1.dat  ", true, "kurs1.dat"},
      {"", true, ""},
      {"   ", true, ""},
      {"a b", true, "a b"},    // inner blanks are kept
      {"KuRs", true, "KuRs"},  // letters keep their case
      {"a,b", false, "a"},
      {"a,", false, "a"},  // a comma counts as text left on the line
      {",", false, ""},
      {"\"x,y\"", true, "x,y"},      // a quoted answer may hold commas
      {"  \" a \"  ", true, " a "},  // and blanks
      {"\"a\" b", false, "a"},
      {"\"a\",", false, "a"},
      {"\"open", true, "open"},  // no closing quote: the rest of the line
      {"a\"b", true, "a\"b"},    // a quote after the start is ordinary
  };
  for (const Case& c : cases) {
    // The answer is compared only for accepted lines; a refused line is judged by its result
    // alone.
    std::string answer = "unchanged";
    EXPECT_EQ(Service::takeAnswer(c.line, answer), c.ok) << c.line;
    if (c.ok) {
      EXPECT_EQ(answer, c.answer) << c.line;
    }
  }
}

TEST(ServiceTest, ReadLineTakesTheTrimmedAnswer) {
  Rig r("wait \"  kurs1.dat  \" Enter\n", true);
  ::testing::internal::CaptureStdout();
  const std::string answer = r.service.readLine("Dateiname: ");
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(answer, "kurs1.dat");
  // The echo shows the line as typed, blanks included, while the returned answer is trimmed. The
  // outer quotes are script syntax and are not typed.
  EXPECT_EQ(out, "Dateiname:   kurs1.dat  \n");
  EXPECT_EQ(r.service.screen().textRow(), 2);
  EXPECT_EQ(r.service.screen().textColumn(), 1);
}

TEST(ServiceTest, ReadLineAsksAgainWhenTextIsLeft) {
  Rig r("wait \"a,b\" Enter\nwait \"a,\" Enter\nwait \"\\\"c,d\\\"\" Enter\n", true);
  ::testing::internal::CaptureStdout();
  const std::string answer = r.service.readLine("Dateiname: ");
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(answer, "c,d");
  EXPECT_EQ(lines(out), (std::vector<std::string>{"Dateiname: a,b", "Redo from start", "Dateiname: a,",
                                                  "Redo from start", "Dateiname: \"c,d\""}));
  // Three prompts and two "Redo from start" messages fill five rows, which leaves the cursor on
  // row 6.
  EXPECT_EQ(r.service.screen().textRow(), 6);
}

TEST(ServiceTest, ReadLineKeysMaySpreadOverSeveralWaits) {
  // Each wait line gives some keys; extended keys, control keys and a
  // modifier are ignored.
  Rig r("wait \"ab\"\nwait Shift\nwait Left Esc Up \"c\"\nwait Enter\n");
  EXPECT_EQ(r.service.readLine("? "), "abc");
  // Each script line serves one wait, including the one that gave only a modifier.
  EXPECT_EQ(r.backend.waitsUsed(), 4u);
}

TEST(ServiceTest, ReadLineBackspaceEditsTheLineAndTheScreen) {
  // The first Backspace meets an empty line and must not eat into the prompt. The x is typed and
  // erased, and the echo shows only the finished line.
  Rig r("wait Backspace \"abx\" Backspace \"c\" Enter\n", true);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(r.service.readLine("Dateiname: "), "abc");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Dateiname: abc\n");
  // The screen shows exactly what printing the edited line shows.
  Screen expected;
  expected.printText("Dateiname: abc", true);
  EXPECT_EQ(std::memcmp(r.service.screen().pixels(), expected.pixels(), kScreenWidth * kScreenHeight), 0);

  // Typing over a blanked cell that held a character.
  Rig r2("wait \"ab\" Backspace Backspace Backspace Enter\n");
  EXPECT_EQ(r2.service.readLine("X"), "");
  Screen justPrompt;
  justPrompt.printText("X", true);
  EXPECT_EQ(std::memcmp(r2.service.screen().pixels(), justPrompt.pixels(), kScreenWidth * kScreenHeight), 0);
}

TEST(ServiceTest, ReadLineEndsTheProgramWhenTheScriptRunsOut) {
  Rig r("wait \"abc\"\n");
  ::testing::internal::CaptureStderr();
  // The script holds no Enter and no further wait, so the line can never be completed; the program
  // ends instead of waiting forever. Standard error is captured to keep it out of the test output.
  EXPECT_THROW(r.service.readLine("Dateiname: "), ProgramEnd);
  ::testing::internal::GetCapturedStderr();
}

// --- pause and the fatal report's wait ---

TEST(ServiceTest, PausePromptsOnTheNextRowAndConsumesItsKey) {
  Rig r("wait Space\n", true);
  r.service.keyboard().keyDown(KeyDown::character('q'));  // typed earlier
  ::testing::internal::CaptureStdout();
  r.service.screen().printText("SPIELENDE", true);
  r.service.pause();
  const std::vector<std::string> out = lines(::testing::internal::GetCapturedStdout());
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], "SPIELENDE");
  // The wording of the prompt is left open; it only has to exist and stay shorter than 80
  // characters. With SPIELENDE on row 1 and the prompt on row 2, the cursor ends on row 3.
  EXPECT_FALSE(out[1].empty());
  EXPECT_LT(out[1].size(), 80u);
  EXPECT_EQ(r.service.screen().textRow(), 3);
  EXPECT_EQ(r.backend.waitsUsed(), 1u);
  // The space was taken by the pause; the earlier key is still waiting.
  EXPECT_EQ(text(r.service.keyboard().readKey()), "q");
  EXPECT_EQ(text(r.service.keyboard().readKey()), "");
}

TEST(ServiceTest, PauseWithoutScriptedKeyGoesOn) {
  Rig r("");
  r.service.pause();
  // With no scripted key the headless wait returns after one tick, so an unattended run does not
  // hang here.
  EXPECT_EQ(r.ticks(), 1u);
  EXPECT_EQ(text(r.service.keyboard().readKey()), "");
}

TEST(ServiceTest, WaitForAnyKeyEmptiesTheBufferFirst) {
  Rig r("frame 1 y\nwait a\n");
  // The y is due in this frame but no key poll takes it. waitForAnyKey delivers it first and then
  // empties the buffer, so both y and q are gone and only the a that ended the wait remains.
  r.service.beginFrame();
  r.service.keyboard().keyDown(KeyDown::character('q'));
  r.service.waitForAnyKey();
  EXPECT_EQ(r.backend.waitsUsed(), 1u);
  EXPECT_EQ(text(r.service.keyboard().readKey()), "a");
  EXPECT_EQ(text(r.service.keyboard().readKey()), "");
}

// --- text echo ---

TEST(ServiceTest, EchoWritesEachPrintedLineAsUtf8) {
  Rig r("", true);
  ::testing::internal::CaptureStdout();
  Screen& s = r.service.screen();
  // A hex escape takes in every hex digit that follows it, so the next character in these literals
  // must not be 0-9 or a-f. The number prints with a blank on each side, and the unfinished last
  // line is not echoed.
  s.printText("Windst\x84rke:", false);
  s.printNumber(5, true);
  s.printText("M\x81hle \xE1 \x9A \xDB \xF8", true);
  s.printText("", true);
  s.printText("ohne Zeilenende", false);  // not yet a whole line
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Windst\xC3\xA4rke: 5 \n"
            "M\xC3\xBChle \xC3\x9F \xC3\x9C \xE2\x96\x88 \xC2\xB0\n"
            "\n");
}

TEST(ServiceTest, NoEchoWhenTheBackendDoesNotAskForIt) {
  Rig r("", false);
  ::testing::internal::CaptureStdout();
  r.service.screen().printText("SIEG", true);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// --- turtle and random pass-through ---

TEST(ServiceTest, TurtleDrawsOnTheServiceScreen) {
  Rig r("");
  r.service.drawTurtle("BM100,50");
  EXPECT_EQ(r.service.screen().cursorX(), 100);
  EXPECT_EQ(r.service.screen().cursorY(), 50);
}

TEST(ServiceTest, RandomGeneratorStartsFromItsSeed) {
  Rig r("");
  EXPECT_EQ(r.service.random().seed(), RandomGenerator::kStartSeed);
  // Both numbers fit a float exactly and the divisor is a power of two, so the quotient, about
  // 0.70555, is exact and can be compared with EXPECT_EQ.
  EXPECT_EQ(r.service.nextRandom(), 11837123.0f / 16777216.0f);
}

}  // namespace
}  // namespace marevol
