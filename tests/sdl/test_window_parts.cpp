// The window's key repeat, opening size, title and settings file.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/sdl/key_repeat.hpp"
#include "platform/sdl/settings_file.hpp"
#include "platform/sdl/window_layout.hpp"

namespace marevol::sdl {
namespace {

using namespace std::chrono_literals;
using Clock = KeyRepeat::Clock;

TEST(KeyRepeat, RepeatsAfterHalfASecondAbout11TimesASecond) {
  KeyRepeat r;
  const Clock::time_point t0{};
  r.press(42, t0);
  EXPECT_EQ(r.due(t0 + 499ms), 0);
  EXPECT_EQ(r.due(t0 + 500ms), 1);
  // Polled every 10 ms for 2 s after the delay: 1 + 21 more (2 / 0.0917).
  int total = 1;
  for (auto t = 510ms; t <= 2500ms; t += 10ms) total += r.due(t0 + t);
  EXPECT_EQ(total, 22);
  r.release(7);  // another key going up changes nothing
  EXPECT_TRUE(r.holding());
  r.release(42);
  EXPECT_FALSE(r.holding());
  EXPECT_EQ(r.due(t0 + 10s), 0);
}

TEST(KeyRepeat, ABacklogAfterAHoldUpIsCutToABurstAndTheScheduleGoesOn) {
  KeyRepeat r;
  const Clock::time_point t0{};
  r.press(1, t0);
  // Nobody looked for 3 s: about 27 repeats fell due; two are given.
  EXPECT_EQ(r.due(t0 + 3s), KeyRepeat::kMaxBurst);
  EXPECT_GT(r.next(), t0 + 3s);
  EXPECT_LE(r.next(), t0 + 3s + KeyRepeat::kPeriod);
  // A new key restarts the delay.
  r.press(2, t0 + 3s);
  EXPECT_EQ(r.due(t0 + 3s + 400ms), 0);
  EXPECT_EQ(r.held(), 2);
}

struct SizeCase {
  int usableW, usableH;
  bool noAspect;
  int scale;
  int w, h;
};

TEST(WindowLayout, OpeningSizeIsTheLargest4By3PictureThatFits) {
  const SizeCase cases[] = {
      {1366, 768, false, 0, 960, 720},  // a laptop
      {1366, 740, false, 0, 920, 690},  // with a panel
      {1920, 1080, false, 0, 1360, 1020}, {3840, 2160, false, 0, 2800, 2100},
      {800, 600, false, 0, 720, 540},     {640, 480, false, 0, 640, 480},    // never below 640 x 480
      {1366, 768, true, 0, 1280, 400},                                       // square pixels: whole factors
      {600, 400, true, 0, 640, 200},      {1366, 768, false, 2, 1280, 960},  // --scale as asked
      {1366, 768, true, 3, 1920, 600},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.usableW) + " x " + std::to_string(c.usableH));
    const WindowSize s = openingWindowSize(c.usableW, c.usableH, c.noAspect, c.scale);
    EXPECT_EQ(s.w, c.w);
    EXPECT_EQ(s.h, c.h);
  }
}

TEST(WindowLayout, TitleCarriesKeyHelpNotesAndThePause) {
  const std::string help = windowTitle(PauseState::Running, "");
  for (const char* key : {"arrows steer and sail", "Space motor", "Esc end", "F11 fullscreen", "F12 screenshot"})
    EXPECT_NE(help.find(key), std::string::npos) << key;
  EXPECT_EQ(help.rfind("MAREVOL II - ", 0), 0u);
  // A window manager's title bar shows about 120 characters of it at 960
  // pixels (openbox cuts the middle of a longer one); the help leaves room
  // for a note after it.
  EXPECT_LE(help.size(), 90u) << help;
  EXPECT_EQ(windowTitle(PauseState::Running, "screenshot saved: a.png"), "MAREVOL II - screenshot saved: a.png");
  // A pause is shown over a note.
  EXPECT_EQ(windowTitle(PauseState::PauseKey, "x"), "MAREVOL II - paused: any key goes on");
  EXPECT_EQ(windowTitle(PauseState::Background, ""), "MAREVOL II - paused while in the background");
}

TEST(SettingsFile, ReadsAndWritesControllerButtonsOfOnesOwn) {
  std::vector<std::string> problems;
  const Settings s = parseSettings("pad-motor = b\npad-end=back\npad-jump = x\n", problems);
  ASSERT_EQ(s.buttons.size(), 6u);
  EXPECT_EQ(s.buttons[0].buttonName, "dpleft");  // not given: the default
  EXPECT_EQ(s.buttons[4].buttonName, "b");
  EXPECT_EQ(s.buttons[5].buttonName, "back");
  EXPECT_EQ(problems, std::vector<std::string>{"line 3: unknown setting \"pad-jump\""});
  // Written with every button, and read back the same.
  const std::string text = formatSettings(s);
  EXPECT_NE(text.find("\npad-motor = b\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\npad-steer-left = dpleft\n"), std::string::npos) << text;
  const Settings back = parseSettings(text, problems);
  for (std::size_t i = 0; i < s.buttons.size(); ++i) EXPECT_EQ(back.buttons[i].buttonName, s.buttons[i].buttonName);
}

TEST(SettingsFile, ReadsKeysOfOnesOwnAndTheWindowAndSaysWhatItCannotUse) {
  std::vector<std::string> problems;
  const Settings s = parseSettings(
      "# comment\n"
      "steer-left = A   # with a comment\n"
      "steer-right=D\n"
      "motor = Left Shift\n"
      "scale = 3\n"
      "fullscreen = yes\n"
      "mute = maybe\n"
      "volume = 11\n"
      "scale = 99\n"
      "just words\n",
      problems);
  ASSERT_EQ(s.keys.size(), 6u);
  EXPECT_EQ(s.keys[0].keyName, "A");
  EXPECT_EQ(s.keys[1].keyName, "D");
  EXPECT_EQ(s.keys[2].keyName, "Up");  // not given: the default
  EXPECT_EQ(s.keys[4].keyName, "Left Shift");
  EXPECT_EQ(s.scale, 3);
  EXPECT_TRUE(s.fullscreen);
  EXPECT_FALSE(s.mute);
  const std::vector<std::string> expected = {"line 7: mute needs yes or no", "line 8: unknown setting \"volume\"",
                                             "line 9: scale needs a whole number from 0 to 16",
                                             "line 10: no \"name = value\""};
  EXPECT_EQ(problems, expected);
}

TEST(SettingsFile, WhatIsWrittenReadsBackTheSame) {
  Settings s;
  s.keys[3].keyName = "Keypad 2";
  s.scale = 2;
  s.mute = true;
  std::vector<std::string> problems;
  const Settings back = parseSettings(formatSettings(s), problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(formatSettings(back), formatSettings(s));
  EXPECT_EQ(back.keys[3].keyName, "Keypad 2");
  EXPECT_EQ(back.scale, 2);
  EXPECT_TRUE(back.mute);
  EXPECT_FALSE(back.fullscreen);
}

}  // namespace
}  // namespace marevol::sdl
