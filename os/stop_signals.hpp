// SIGINT, SIGTERM and SIGHUP (on Windows Ctrl+C, Ctrl+Break and closing the
// console) end the program cleanly: while a StopSignals object lives, the
// handler only raises a flag, which the backends look at in every call (and,
// in a window, at least every 20 ms while blocked); they then end the run as a
// closed window does, so every output is finished. No SA_RESTART, so a signal
// also cuts a sleep short. A second request before the program has ended ends
// it at once, by that signal, without finishing the outputs.
#pragma once

#include "os/os_stop.hpp"

namespace marevol {

class StopSignals {
 public:
  StopSignals();

 private:
  os::StopRequests requests_;
};

// True once one of the signals arrived.
bool stopRequested();

// The signal that asked for the stop; 0 while none did.
int requestedStopSignal();

}  // namespace marevol
