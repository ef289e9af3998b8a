// Requests from outside to end the program: SIGINT (Ctrl+C), SIGTERM and
// SIGHUP, and on Windows Ctrl+C, Ctrl+Break, closing the console window,
// logging off and shutting down.
#pragma once

#include <memory>

namespace marevol::os {

// While it lives, a stop request calls `onStop` instead of ending the program;
// afterwards the previous handling is back. `onStop` should only raise a flag:
// it runs in a signal handler, or on Windows on a thread of its own. A signal
// also cuts a sleep short (no SA_RESTART). Closing the console on Windows
// leaves the program a few seconds to end by itself before the system ends it.
class StopRequests {
 public:
  using Handler = void (*)(int);
  explicit StopRequests(Handler onStop);
  ~StopRequests();
  StopRequests(const StopRequests&) = delete;
  StopRequests& operator=(const StopRequests&) = delete;

 private:
  struct Previous;
  std::unique_ptr<Previous> previous_;
};

// Ends the program at once as the signal's default action does (on Windows:
// exit status 128 + signal). Safe to call in a signal handler.
[[noreturn]] void endNow(int signal);

}  // namespace marevol::os
