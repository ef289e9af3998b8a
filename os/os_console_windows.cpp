// Standard streams on Windows. The game is a window program, so Explorer
// opens no console for it; started from a console, it writes there (streams
// that are redirected to a file or a pipe stay as they are). Output is in
// binary mode: the echoed lines end in LF as on every other system, which the
// console shows as line ends and every tool that compares outputs expects.

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "os/os_console.hpp"

namespace marevol::os {

namespace {

bool hasHandle(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  return h != nullptr && h != INVALID_HANDLE_VALUE;
}

}  // namespace

void prepareStandardStreams() {
  const bool in = hasHandle(STD_INPUT_HANDLE), out = hasHandle(STD_OUTPUT_HANDLE), err = hasHandle(STD_ERROR_HANDLE);
  if ((!in || !out || !err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    if (!in) std::freopen("CONIN$", "r", stdin);
    if (!out) std::freopen("CONOUT$", "w", stdout);
    if (!err) std::freopen("CONOUT$", "w", stderr);
  }
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace marevol::os
