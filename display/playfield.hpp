// The instrument panel: its bars, motor and lives texts, and the wind's name.
#pragma once

#include "machine/screen.hpp"
#include "state/race_state.hpp"

namespace marevol {

// The three bars (W wind strength, S speed, B fuel), "HM:" with the motor's
// state, and "Leben:" with the lives.
void updatePanel(Screen& screen, const RaceState& st);
// One frame of running motor uses one unit of fuel.
void burnFuel(RaceState& st);
// The name of the wind strength below the compass letter.
void printWindName(Screen& screen, const RaceState& st);

}  // namespace marevol
