// A race played with a game controller, SDL's virtual joystick standing in
// for one: the d-pad and the stick steer, the A button starts the motor, any
// other button ends the title wait, Start ends the game as Esc does.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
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

TEST(Controller, AVirtualControllerPlaysTheRace) {
  support::setEnvironment("SDL_VIDEODRIVER", "offscreen");
  support::setEnvironment("SDL_AUDIODRIVER", "dummy");
  support::TempDir dir("marevol-pad");
  // The settings file goes there (XDG_CONFIG_HOME on POSIX systems, APPDATA on Windows).
  support::setEnvironment("XDG_CONFIG_HOME", dir.path().string());
  support::setEnvironment("APPDATA", dir.path().string());
  const std::string course = dir.write("open.dat", "5000,0,5001,1,9\r\n-1\r\n").string();

  SdlOptions options;
  options.scale = 1;
  options.noAspect = true;
  options.mute = true;
  options.fps = 0;  // unpaced: the race runs as fast as it can
  std::unique_ptr<Backend> window = makeSdlBackend(options);

  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "virtual pad";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* pad = SDL_JoystickOpen(index);
  ASSERT_NE(pad, nullptr) << SDL_GetError();
  ASSERT_TRUE(SDL_IsGameController(index));

  ControllerScript script(*window, pad);
  script.beforeFirstWait = [](SDL_Joystick* p) { button(p, SDL_CONTROLLER_BUTTON_B, true); };
  script.beforeFrame[2] = [](SDL_Joystick* p) { button(p, SDL_CONTROLLER_BUTTON_B, false); };
  script.beforeFrame[5] = [](SDL_Joystick* p) { button(p, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true); };
  script.beforeFrame[6] = [](SDL_Joystick* p) { button(p, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false); };
  script.beforeFrame[10] = [](SDL_Joystick* p) { button(p, SDL_CONTROLLER_BUTTON_A, true); };
  script.beforeFrame[11] = [](SDL_Joystick* p) { button(p, SDL_CONTROLLER_BUTTON_A, false); };
  script.beforeFrame[15] = [](SDL_Joystick* p) { SDL_JoystickSetVirtualAxis(p, SDL_CONTROLLER_AXIS_LEFTX, 32767); };
  script.beforeFrame[16] = [](SDL_Joystick* p) { SDL_JoystickSetVirtualAxis(p, SDL_CONTROLLER_AXIS_LEFTX, 0); };
  script.beforeFrame[20] = [](SDL_Joystick* p) { SDL_JoystickSetVirtualAxis(p, SDL_CONTROLLER_AXIS_LEFTY, -32767); };
  script.beforeFrame[21] = [](SDL_Joystick* p) { SDL_JoystickSetVirtualAxis(p, SDL_CONTROLLER_AXIS_LEFTY, 0); };
  script.beforeFrame[25] = [](SDL_Joystick* p) { button(p, SDL_CONTROLLER_BUTTON_START, true); };

  std::ostringstream traceText;
  Trace trace(traceText);
  int status = -1;
  {
    Service svc(script, "");
    svc.setTrace(&trace);
    Game game(svc);
    game.defaultCourseFile = course;
    game.frameLimit = 40;
    status = runToEnd(game);
    trace.flush();
  }
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(index);
  window.reset();
  EXPECT_EQ(status, 0);

  std::vector<std::string> frames;
  std::istringstream lines(traceText.str());
  for (std::string line; std::getline(lines, line);)
    if (support::isTraceFrame(line)) frames.push_back(line);
  ASSERT_EQ(frames.size(), 25u) << traceText.str();  // Start in frame 25 ended the game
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

}  // namespace
}  // namespace marevol
