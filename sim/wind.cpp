/*
 * Keeps the wind in RaceState up to date and redraws its display after a change.
 * changeWindStrength compares the dice that rollWindDice stored, so the roll comes first; turnWind
 * ignores the dice and leaves the decision to its caller.
 */
#include "sim/wind.hpp"

#include "display/playfield.hpp"
#include "display/wind_arrow.hpp"
#include "machine/numbers.hpp"
#include "state/race_rules.hpp"

namespace marevol {

float snapDirection(float dir) {
  if (dir < 0) return 7;
  if (dir > 7) return 0;
  return dir;
}

void rollWindDice(Game& game) {
  const float r = game.svc.nextRandom();
  game.st.dice = store(floorWhole(static_cast<long double>(r) * 350.0L));
}

void turnWind(Game& game) {
  RaceState& st = game.st;
  Screen& screen = game.svc.screen();
  // Erased while windDir still holds the old direction, which the next steps overwrite.
  eraseWindArrow(screen, st.windDir);
  game.svc.reseedRandom(static_cast<double>(game.svc.clockSeconds()));
  const float r = game.svc.nextRandom();
  st.windShift = store(floorWhole(static_cast<long double>(r) * 5.0L));
  // Subtracting 2 centres the shift: 2 keeps the direction, while 4 from direction 7 gives 9,
  // which snaps to 0.
  st.windDir = store(static_cast<long double>(st.windDir) - 2.0L + st.windShift);
  st.windDir = snapDirection(st.windDir);
  drawWindArrow(screen, st.windDir);
  game.frame.windTurned = true;
}

namespace {

float clampStrength(float s) {
  if (s < 1) return 1;
  if (s > 10) return 10;
  return s;
}

}  // namespace

void changeWindStrength(Game& game) {
  RaceState& st = game.st;
  if (st.dice == kDiceWindWeakens) {
    // At strength 1 this stays 1, yet the name is printed again.
    st.windStrength = clampStrength(store(static_cast<long double>(st.windStrength) - 1.0L));
    printWindName(game.svc.screen(), st);
  }
  if (st.dice == kDiceWindFreshens) {
    st.windStrength = clampStrength(store(static_cast<long double>(st.windStrength) + 1.0L));
    printWindName(game.svc.screen(), st);
  }
}

}  // namespace marevol
