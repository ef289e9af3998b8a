#include "platform/stop_signals.hpp"

#include <csignal>

namespace marevol {

namespace {

// The one thing a signal handler may touch.
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void onStopSignal(int) { gStopSignal = 1; }

}  // namespace

StopSignals::StopSignals() : requests_(onStopSignal) {}

bool stopRequested() { return gStopSignal != 0; }

}  // namespace marevol
