// Stop requests on Windows: the console's control events (Ctrl+C, Ctrl+Break,
// the console window closed, log-off, shut-down) and SIGTERM raised inside the
// program. Started by marevol.com, the console launcher, the game hears the
// console's events from the launcher instead: it sets an event, whose
// inherited handle is in MAREVOL_STOP_EVENT, once for each.

#include <windows.h>

#include <csignal>
#include <cstdlib>

#include "os/os_stop.hpp"

namespace marevol::os {

namespace {

// The handler of the living StopRequests. Console events arrive on a thread
// of their own, so there is no other way to reach it.
StopRequests::Handler gOnStop = nullptr;
// The launcher's event, when the launcher started the game.
HANDLE gLauncherStop = nullptr;

HANDLE launcherStop() {
  const char* text = std::getenv("MAREVOL_STOP_EVENT");
  if (text == nullptr || *text == '\0') return nullptr;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (*end != '\0' || value == 0) return nullptr;
  const auto h = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(value));
  // Only a handle that is an event: waiting on it without time tells.
  const DWORD state = WaitForSingleObject(h, 0);
  if (state != WAIT_OBJECT_0 && state != WAIT_TIMEOUT) return nullptr;
  if (state == WAIT_OBJECT_0) SetEvent(h);  // the wait took a request: put it back
  return h;
}

DWORD WINAPI watchLauncher(void* stop) {
  while (WaitForSingleObject(static_cast<HANDLE>(stop), INFINITE) == WAIT_OBJECT_0) {
    if (const StopRequests::Handler onStop = gOnStop) onStop(SIGINT);
  }
  return 0;
}

BOOL WINAPI onConsoleEvent(DWORD event) {
  if (gLauncherStop != nullptr) {
    // The launcher passes the event on; the game counts it once.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(10000);
    return TRUE;
  }
  const StopRequests::Handler onStop = gOnStop;
  if (onStop == nullptr) return FALSE;
  onStop(SIGINT);
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // Returning would end the process at once; the program ends by itself
    // within a few milliseconds, or the system ends it after its grace time.
    Sleep(10000);
  }
  return TRUE;
}

}  // namespace

struct StopRequests::Previous {
  Handler onStop = nullptr;
  void (*terminate)(int) = SIG_DFL;
};

StopRequests::StopRequests(Handler onStop) : previous_(std::make_unique<Previous>()) {
  previous_->onStop = gOnStop;
  gOnStop = onStop;
  if (previous_->onStop == nullptr) SetConsoleCtrlHandler(onConsoleEvent, TRUE);
  static const bool watching = [] {
    gLauncherStop = launcherStop();
    if (gLauncherStop == nullptr) return false;
    const HANDLE thread = CreateThread(nullptr, 0, watchLauncher, gLauncherStop, 0, nullptr);
    if (thread == nullptr) return false;
    CloseHandle(thread);  // it runs as long as the program
    return true;
  }();
  (void)watching;
  previous_->terminate = std::signal(SIGTERM, onStop);
}

void endNow(int signal) { std::_Exit(128 + signal); }

StopRequests::~StopRequests() {
  std::signal(SIGTERM, previous_->terminate);
  gOnStop = previous_->onStop;
  if (gOnStop == nullptr) SetConsoleCtrlHandler(onConsoleEvent, FALSE);
}

}  // namespace marevol::os
