#include "platform/sdl/window_layout.hpp"

#include <algorithm>

namespace marevol::sdl {

namespace {

constexpr int kPictureW = 640, kPictureH = 200, kShapeH = 480;
// Room for the window's frame and title bar.
constexpr int kFrameW = 16, kFrameH = 48;
constexpr const char* kKeyHelp = "arrows steer and sail, Space motor, Esc end, F11 fullscreen, F12 screenshot";

}  // namespace

WindowSize openingWindowSize(int usableW, int usableH, bool noAspect, int scale) {
  const int baseH = noAspect ? kPictureH : kShapeH;
  if (scale > 0) return WindowSize{kPictureW * scale, baseH * scale};
  const int roomW = usableW - kFrameW, roomH = usableH - kFrameH;
  if (noAspect) {
    const int k = std::max(1, std::min(roomW / kPictureW, roomH / kPictureH));
    return WindowSize{kPictureW * k, kPictureH * k};
  }
  int n = std::min(roomW / 4, roomH / 3) / 10 * 10;
  n = std::max(n, kPictureW / 4);
  return WindowSize{4 * n, 3 * n};
}

std::string windowTitle(PauseState pause, const std::string& note) {
  const std::string name = "MAREVOL II";
  switch (pause) {
    case PauseState::PauseKey: return name + " - paused: any key goes on";
    case PauseState::Background: return name + " - paused while in the background";
    case PauseState::Running: break;
  }
  if (!note.empty()) return name + " - " + note;
  // Short enough to be shown whole in a 960-pixel window's title bar, with
  // room to spare; the rest of the help is in --help and the README.
  return name + " - " + kKeyHelp;
}

}  // namespace marevol::sdl
