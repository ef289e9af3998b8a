/*
 * Replaces Xlib's error handler with one that returns, looking the function up at run time.
 */
#include "platform/sdl/x11_errors.hpp"

#include <SDL.h>

#if defined(__linux__)
#include <dlfcn.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstring>

namespace marevol::sdl {

namespace {

#if defined(__linux__)
std::atomic<bool> gXErrorSaid{false};

extern "C" int onXError(void*, void*) {
  // exchange gives the old value, so only the first error prints, whichever thread meets it.
  if (!gXErrorSaid.exchange(true))
    std::fprintf(stderr, "marevol: the display refused a request of the window (an X error); playing on\n");
  return 0;
}
#endif

}  // namespace

void forgiveXErrors() {
#if defined(__linux__)
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  // RTLD_NOLOAD finds the library only if it is already loaded; dlclose gives this extra reference
  // back.
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (x11 == nullptr) return;
  using Handler = int (*)(void*, void*);
  using SetHandler = Handler (*)(Handler);
  void* symbol = dlsym(x11, "XSetErrorHandler");
  if (symbol != nullptr) {
    SetHandler set = nullptr;
    // Copies the address, avoiding a cast from object to function pointer.
    std::memcpy(&set, &symbol, sizeof set);
    set(onXError);
  }
  dlclose(x11);  // SDL keeps the library loaded
#endif
}

}  // namespace marevol::sdl
