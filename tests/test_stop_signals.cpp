// Stop requests from outside: the first raises the flag the backends look at,
// a second one before the program has ended ends it at once.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "os/stop_signals.hpp"

namespace marevol {
namespace {

#if GTEST_HAS_DEATH_TEST && !defined(_WIN32)

// Each case runs in a child process: the flag lives for the whole process.
TEST(StopSignalsDeathTest, FirstRequestOnlyRaisesTheFlagASecondEndsAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          const StopSignals stop;
          const bool before = stopRequested();
          std::raise(signal);
          std::_Exit(!before && stopRequested() ? 7 : 8);
        },
        testing::ExitedWithCode(7), "")
        << "signal " << signal;
    EXPECT_EXIT(
        {
          const StopSignals stop;
          std::raise(signal);
          std::raise(signal);
          std::_Exit(9);  // the second request must not come back here
        },
        testing::KilledBySignal(signal), "")
        << "signal " << signal;
  }
}

#else

TEST(StopSignalsDeathTest, FirstRequestOnlyRaisesTheFlagASecondEndsAtOnce) {
  GTEST_SKIP() << "needs death tests and POSIX signals";
}

#endif

}  // namespace
}  // namespace marevol
