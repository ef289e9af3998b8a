// Stop requests on POSIX systems: SIGINT, SIGTERM and SIGHUP.

#include <csignal>
#include <cstdlib>

#include "os/os_stop.hpp"

namespace marevol::os {

namespace {

constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

struct StopRequests::Previous {
  struct sigaction old[3]{};
};

StopRequests::StopRequests(Handler onStop) : previous_(std::make_unique<Previous>()) {
  struct sigaction sa {};
  sa.sa_handler = onStop;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &sa, &previous_->old[i]);
}

void endNow(int signal) {
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(signal, &sa, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);  // it is blocked while its handler runs
  raise(signal);
  std::_Exit(128 + signal);  // not reached: the default action of these signals ends the process
}

StopRequests::~StopRequests() {
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous_->old[i], nullptr);
}

}  // namespace marevol::os
