// A game on the headless backend with the state start-up gives the panel
// (graphics mode, wind names, strength 6), for tests of single steps.
#pragma once

#include <gtest/gtest.h>

#include "flow/startup.hpp"
#include "platform/headless/headless_backend.hpp"
#include "state/game.hpp"
#include "support/quiet_headless.hpp"

namespace marevol::testing {

class RaceFixture : public ::testing::Test {
 protected:
  RaceFixture() : backend_(Script{}, support::quietHeadless()), svc_(backend_, ""), game_(svc_) {
    svc_.screen().setGraphicsMode();
    for (std::size_t n = 0; n < game_.st.windNames.size(); ++n) game_.st.windNames[n] = kWindNames[n];
    game_.st.windStrength = 6;
  }

  HeadlessBackend backend_;
  Service svc_;
  Game game_;
};

}  // namespace marevol::testing
