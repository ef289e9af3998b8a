#include "platform/stop_signals.hpp"

namespace marevol {

namespace {

// The one thing a signal handler may touch.
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void onStopSignal(int) { gStopSignal = 1; }

constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

StopSignals::StopSignals() {
  struct sigaction sa {};
  sa.sa_handler = onStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &sa, &old_[i]);
}

StopSignals::~StopSignals() {
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &old_[i], nullptr);
}

bool stopRequested() { return gStopSignal != 0; }

}  // namespace marevol
