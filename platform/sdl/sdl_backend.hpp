// The desktop backend: a window that shows the frame buffer, the keyboard,
// square-wave sound and the pacing that gives the game the speed of the machine
// it was made for. Built only when SDL2 is available; nothing outside
// platform/sdl/ sees SDL.
//
// Behaviour in short:
// - Window "MAREVOL II", resizable; the 640 x 200 picture keeps its shape and
//   is letterboxed. By default the shape is 4:3 (the screen's pixels are 2.4
//   times taller than wide); with noAspect the pixels are square. Scaling is by
//   whole factors with nearest neighbour, then smoothly to the final size, so
//   pixels stay crisp and rows even. Alt+Enter and F11 toggle fullscreen, F12
//   writes a 3200 x 2400 (4:3) PNG of the screen into the current directory.
// - Key-downs become PC key codes and wait in the backend until the service
//   takes them (deliverKeys, or a running waitTicks). Nothing is dropped.
// - Every call that blocks keeps taking events and redrawing. Closing the
//   window, SIGINT or SIGTERM make the next backend call (or the running
//   blocking call, within about 20 ms) throw ProgramEnd{0}.
// - Pacing: one frame per 1/fps seconds, each frame lengthened by
//   secondsPerPass for every busy-wait pass the frame made. The wait sleeps.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "machine/backend.hpp"
#include "machine/screen.hpp"

namespace marevol {

struct SdlOptions {
  // Window size factor: with the 4:3 shape 640N x 480N, with square pixels
  // 640N x 200N. 0 picks the largest factor that fits the desktop; -1 (not
  // given) takes the settings file's.
  int scale = -1;
  bool fullscreen = false;
  bool noAspect = false;
  // Frames per second; the default is the 18.2 Hz clock tick. 0: unpaced.
  double fps = 1193180.0 / 65536.0;
  bool mute = false;
  // Started from the desktop's menu: F12 writes into the desktop's Pictures
  // folder, under marevol/, instead of the current directory.
  bool fromMenu = false;
  // Time added to a frame for each busy-wait pass of the command-line number:
  // 20 microseconds, so 1000 passes add 20 ms to the 55 ms frame (about 0.73
  // of the default speed) and 5000 passes 100 ms (about a third).
  double secondsPerPass = 20e-6;
  // When not empty: at the end of the program (when the backend is destroyed)
  // the window's picture, read back from the renderer as it was last drawn,
  // is written to this PNG file at the window's size.
  std::string exitScreenshot;
  // The window's icon: iconSize x iconSize colours, rows from the top (the
  // game's boat, drawn by the caller). Empty: the window has no icon of its own.
  std::vector<Rgb> icon;
  int iconSize = 0;
};

// Opens the window (and, unless muted, the audio device; a missing audio
// device means silence with the same timing). Throws std::runtime_error with
// the reason when no display can be opened.
std::unique_ptr<Backend> makeSdlBackend(const SdlOptions& options);

}  // namespace marevol
