// Stop requests on Windows: the console's control events (Ctrl+C, Ctrl+Break,
// the console window closed, log-off, shut-down) and SIGTERM raised inside the
// program.

#include <windows.h>

#include <csignal>
#include <cstdlib>

#include "os/os_stop.hpp"

namespace marevol::os {

namespace {

// The handler of the living StopRequests. Console events arrive on a thread
// of their own, so there is no other way to reach it.
StopRequests::Handler gOnStop = nullptr;

BOOL WINAPI onConsoleEvent(DWORD event) {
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
  previous_->terminate = std::signal(SIGTERM, onStop);
}

void endNow(int signal) { std::_Exit(128 + signal); }

StopRequests::~StopRequests() {
  std::signal(SIGTERM, previous_->terminate);
  gOnStop = previous_->onStop;
  if (gOnStop == nullptr) SetConsoleCtrlHandler(onConsoleEvent, FALSE);
}

}  // namespace marevol::os
