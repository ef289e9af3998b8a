// The X11 display's errors, forgiven: see forgiveXErrors.
#pragma once

namespace marevol::sdl {

// Xlib's own handler ends the program at the first X error. Going fullscreen
// under a window manager, SDL can ask about a frame window that the manager
// has just destroyed, which is such an error and no fault of the game: the
// game notes it once and plays on. (libX11 is the one SDL has loaded.) Does
// nothing unless SDL's video driver is X11.
void forgiveXErrors();

}  // namespace marevol::sdl
