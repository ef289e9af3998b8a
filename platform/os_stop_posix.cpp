// Stop requests on POSIX systems: SIGINT, SIGTERM and SIGHUP.

#include <csignal>

#include "platform/os_stop.hpp"

namespace marevol::os {

namespace {

constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

// The signal actions found at construction, at the same indexes as kSignals.
struct StopRequests::Previous {
  struct sigaction old[3] {};
};

StopRequests::StopRequests(Handler onStop) : previous_(std::make_unique<Previous>()) {
  struct sigaction sa {};
  sa.sa_handler = onStop;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &sa, &previous_->old[i]);
}

StopRequests::~StopRequests() {
  // Each object puts back what it found, so overlapping objects have to be destroyed in reverse
  // order of construction.
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous_->old[i], nullptr);
}

}  // namespace marevol::os
