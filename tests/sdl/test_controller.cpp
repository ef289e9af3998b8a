// A race played with a game controller, SDL's virtual joystick standing in
// for one: the d-pad and the stick steer, the A button starts the motor, any
// other button ends the title wait, Start ends the game as Esc does.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "flow/run_game.hpp"
#include "machine/service.hpp"
#include "platform/sdl/sdl_backend.hpp"
#include "program/trace.hpp"
#include "support/environment.hpp"
#include "support/temp_dir.hpp"
#include "support/trace_fields.hpp"

namespace marevol {
namespace {

// Passes every call to the window and, before a frame or a wait, does what
// the script says to the virtual controller.
class ControllerScript final : public Backend {
 public:
  ControllerScript(Backend& window, SDL_Joystick* pad) : window_(window), pad_(pad) {}
  std::map<std::uint64_t, std::function<void(SDL_Joystick*)>> beforeFrame;
  std::function<void(SDL_Joystick*)> beforeFirstWait;

  void present(const Screen& s) override { window_.present(s); }
  void beginFrame(std::uint64_t frame) override {
    auto it = beforeFrame.find(frame);
    if (it != beforeFrame.end()) it->second(pad_);
    window_.beginFrame(frame);
  }
  void busyWait(std::uint64_t passes) override { window_.busyWait(passes); }
  void deliverKeys(KeySink& sink) override { window_.deliverKeys(sink); }
  TimeOfDay timeOfDay() override { return window_.timeOfDay(); }
  bool waitTicks(std::int64_t ticks, WaitKind kind, KeySink& sink) override {
    if (beforeFirstWait) {
      beforeFirstWait(pad_);
      beforeFirstWait = nullptr;
    }
    return window_.waitTicks(ticks, kind, sink);
  }
  void playTone(int hz, double seconds) override { window_.playTone(hz, seconds); }
  void bell() override { window_.bell(); }

 private:
  Backend& window_;
  SDL_Joystick* pad_;
};

void button(SDL_Joystick* pad, SDL_GameControllerButton b, bool down) {
  SDL_JoystickSetVirtualButton(pad, b, down ? 1 : 0);
}

// A race in the window with a virtual controller: `settings` and, when not
// empty, `mappings(guid)` (the controller mapping file, given the pad's GUID)
// are written into the settings folder first; `setUp` scripts the pad. Gives
// the trace's frame lines.
struct PadRace {
  std::string settings;
  std::function<std::string(const std::string&)> mappings;
  std::function<void(ControllerScript&)> setUp;
  int status = -1;
  std::string trace;

  std::vector<std::string> run() {
    support::setEnvironment("SDL_VIDEODRIVER", "offscreen");
    support::setEnvironment("SDL_AUDIODRIVER", "dummy");
    support::TempDir dir("marevol-pad");
    // The settings folder (XDG_CONFIG_HOME on POSIX systems, APPDATA on Windows).
    support::setEnvironment("XDG_CONFIG_HOME", dir.path().string());
    support::setEnvironment("APPDATA", dir.path().string());
    const std::string course = dir.write("open.dat", "5000,0,5001,1,9\r\n-1\r\n").string();
    std::filesystem::create_directories(dir.path() / "marevol");
    if (!settings.empty()) dir.write("marevol/settings.ini", settings);

    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "virtual pad";
    if (mappings) {
      // The pad's GUID, from a first pad of the same kind; it is gone before
      // the window opens and reads the mapping file.
      EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
      const int first = SDL_JoystickAttachVirtualEx(&desc);
      EXPECT_GE(first, 0) << SDL_GetError();
      char guid[64];
      SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(first), guid, sizeof guid);
      // As in the mapping files that players find: without the name's check
      // sum (the GUID's third and fourth bytes).
      for (int i = 4; i < 8; ++i) guid[i] = '0';
      SDL_JoystickDetachVirtual(first);
      SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
      dir.write("marevol/gamecontrollerdb.txt", mappings(guid));
    }

    SdlOptions options;
    options.scale = 1;
    options.noAspect = true;
    options.mute = true;
    options.fps = 0;  // unpaced: the race runs as fast as it can
    std::unique_ptr<Backend> window = makeSdlBackend(options);
    EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    EXPECT_NE(pad, nullptr) << SDL_GetError();
    EXPECT_TRUE(SDL_IsGameController(index));

    ControllerScript script(*window, pad);
    setUp(script);
    std::ostringstream traceText;
    Trace out(traceText);
    {
      Service svc(script, "");
      svc.setTrace(&out);
      Game game(svc);
      game.defaultCourseFile = course;
      game.frameLimit = 40;
      status = runToEnd(game);
      out.flush();
    }
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    window.reset();
    trace = traceText.str();
    std::vector<std::string> frames;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);)
      if (support::isTraceFrame(line)) frames.push_back(line);
    return frames;
  }
};

// press(script, frame, button): the button down before that frame, up before the next.
void press(ControllerScript& script, std::uint64_t frame, SDL_GameControllerButton b) {
  script.beforeFrame[frame] = [b](SDL_Joystick* p) { button(p, b, true); };
  script.beforeFrame[frame + 1] = [b](SDL_Joystick* p) { button(p, b, false); };
}

TEST(Controller, AVirtualControllerPlaysTheRace) {
  PadRace race;
  race.setUp = [](ControllerScript& script) {
    script.beforeFirstWait = [](SDL_Joystick* p) { button(p, SDL_CONTROLLER_BUTTON_B, true); };
    script.beforeFrame[2] = [](SDL_Joystick* p) { button(p, SDL_CONTROLLER_BUTTON_B, false); };
    press(script, 5, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    press(script, 10, SDL_CONTROLLER_BUTTON_A);
    script.beforeFrame[15] = [](SDL_Joystick* p) { SDL_JoystickSetVirtualAxis(p, SDL_CONTROLLER_AXIS_LEFTX, 32767); };
    script.beforeFrame[16] = [](SDL_Joystick* p) { SDL_JoystickSetVirtualAxis(p, SDL_CONTROLLER_AXIS_LEFTX, 0); };
    script.beforeFrame[20] = [](SDL_Joystick* p) { SDL_JoystickSetVirtualAxis(p, SDL_CONTROLLER_AXIS_LEFTY, -32767); };
    script.beforeFrame[21] = [](SDL_Joystick* p) { SDL_JoystickSetVirtualAxis(p, SDL_CONTROLLER_AXIS_LEFTY, 0); };
    script.beforeFrame[25] = [](SDL_Joystick* p) { button(p, SDL_CONTROLLER_BUTTON_START, true); };
  };
  const std::vector<std::string> frames = race.run();
  EXPECT_EQ(race.status, 0);
  ASSERT_EQ(frames.size(), 25u) << race.trace;  // Start in frame 25 ended the game
  auto at = [&](std::size_t frame, const char* key) { return support::traceNumber(frames[frame - 1], key); };
  EXPECT_EQ(at(4, "heading"), 0);
  EXPECT_EQ(at(5, "heading"), 1);  // d-pad right
  EXPECT_EQ(at(9, "motorOn"), 0);
  EXPECT_EQ(at(10, "motorOn"), 1);  // A
  EXPECT_EQ(at(14, "heading"), 1);
  EXPECT_EQ(at(15, "heading"), 2);  // stick right
  EXPECT_EQ(at(19, "sail"), 0);
  EXPECT_EQ(at(20, "sail"), 1);     // stick forward: sail up
  EXPECT_EQ(at(24, "heading"), 2);  // nothing repeated meanwhile
  EXPECT_EQ(support::traceField(frames[24], "end"), "\"esc\"");
}

// Buttons of one's own in the settings file take the place of the defaults:
// here B is the motor, the right shoulder steers right and Back ends the
// game; A, no longer the motor, only ends a wait.
TEST(Controller, ButtonsOfOnesOwnFromTheSettingsFile) {
  PadRace race;
  race.settings = "pad-motor = b\npad-steer-right = rightshoulder\npad-end = back\n";
  race.setUp = [](ControllerScript& script) {
    script.beforeFirstWait = [](SDL_Joystick* p) { button(p, SDL_CONTROLLER_BUTTON_X, true); };
    script.beforeFrame[2] = [](SDL_Joystick* p) { button(p, SDL_CONTROLLER_BUTTON_X, false); };
    press(script, 5, SDL_CONTROLLER_BUTTON_A);
    press(script, 10, SDL_CONTROLLER_BUTTON_B);
    press(script, 15, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    press(script, 20, SDL_CONTROLLER_BUTTON_START);  // no longer the end
    script.beforeFrame[25] = [](SDL_Joystick* p) { button(p, SDL_CONTROLLER_BUTTON_BACK, true); };
  };
  const std::vector<std::string> frames = race.run();
  EXPECT_EQ(race.status, 0);
  ASSERT_EQ(frames.size(), 25u) << race.trace;  // Back in frame 25 ended the game
  auto at = [&](std::size_t frame, const char* key) { return support::traceNumber(frames[frame - 1], key); };
  EXPECT_EQ(at(9, "motorOn"), 0);   // A
  EXPECT_EQ(at(10, "motorOn"), 1);  // B
  EXPECT_EQ(at(14, "heading"), 0);
  EXPECT_EQ(at(15, "heading"), 1);  // the right shoulder
  EXPECT_EQ(support::traceField(frames[24], "end"), "\"esc\"");
}

// gamecontrollerdb.txt in the settings folder maps pads that SDL does not
// know: here the pad's first two buttons swapped, so that its button 1 is A
// (the motor) and its button 0 is B.
TEST(Controller, AMappingFileInTheSettingsFolderMapsThePad) {
  PadRace race;
  race.mappings = [](const std::string& guid) {
    std::string line = guid + ",virtual pad,a:b1,b:b0,x:b2,y:b3,back:b4,guide:b5,start:b6,";
#if defined(_WIN32)
    line += "platform:Windows,";
#elif defined(__APPLE__)
    line += "platform:Mac OS X,";
#else
    line += "platform:Linux,";
#endif
    return "# a pad of one's own\n" + line + "\n";
  };
  race.setUp = [](ControllerScript& script) {
    script.beforeFirstWait = [](SDL_Joystick* p) { SDL_JoystickSetVirtualButton(p, 2, 1); };
    script.beforeFrame[2] = [](SDL_Joystick* p) { SDL_JoystickSetVirtualButton(p, 2, 0); };
    script.beforeFrame[5] = [](SDL_Joystick* p) { SDL_JoystickSetVirtualButton(p, 0, 1); };
    script.beforeFrame[6] = [](SDL_Joystick* p) { SDL_JoystickSetVirtualButton(p, 0, 0); };
    script.beforeFrame[10] = [](SDL_Joystick* p) { SDL_JoystickSetVirtualButton(p, 1, 1); };
    script.beforeFrame[11] = [](SDL_Joystick* p) { SDL_JoystickSetVirtualButton(p, 1, 0); };
    script.beforeFrame[15] = [](SDL_Joystick* p) { SDL_JoystickSetVirtualButton(p, 6, 1); };
  };
  const std::vector<std::string> frames = race.run();
  EXPECT_EQ(race.status, 0);
  ASSERT_EQ(frames.size(), 15u) << race.trace;  // button 6 (Start) in frame 15 ended the game
  auto at = [&](std::size_t frame, const char* key) { return support::traceNumber(frames[frame - 1], key); };
  EXPECT_EQ(at(9, "motorOn"), 0);   // button 0: B
  EXPECT_EQ(at(10, "motorOn"), 1);  // button 1: A
}

}  // namespace
}  // namespace marevol
