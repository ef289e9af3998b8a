#include "os/stop_signals.hpp"

#include <csignal>

namespace marevol {

namespace {

// The one thing a signal handler may touch.
volatile std::sig_atomic_t gStopSignal = 0;

// A request while an earlier one is still being served (the program may be
// held in a call that does not return, such as a window that never appears)
// ends the program at once.
extern "C" void onStopSignal(int signal) {
  if (gStopSignal != 0) os::endNow(signal);
  gStopSignal = signal != 0 ? signal : 1;
}

}  // namespace

StopSignals::StopSignals() : requests_(onStopSignal) {}

bool stopRequested() { return gStopSignal != 0; }

int requestedStopSignal() { return static_cast<int>(gStopSignal); }

}  // namespace marevol
