/*
 * Settles how an attempt ends and where control goes next. Completion passes through the same
 * reset as a crash, with levelDone telling the two apart. The two endings log their outcome before
 * they show a closing text.
 */
#include "flow/race_end.hpp"

#include "flow/course_loading.hpp"
#include "program/trace.hpp"
#include "sim/frame_loop.hpp"
#include "state/race_rules.hpp"

namespace marevol {

namespace {

void traceEvent(Game& game, const char* name) {
  if (Trace* trace = game.svc.trace()) trace->event(name);
}

void endScreen(Game& game, const char* text) {
  Screen& screen = game.svc.screen();
  screen.clearScreen();
  screen.printText(text, true);
  game.svc.pause();
}

}  // namespace

Transfer crashReset(Game& game) {
  RaceState& st = game.st;
  if (st.levelDone != 1) traceEvent(game, "crash");  // not after a completed course
  game.svc.soundBell();
  game.svc.waitSeconds(1);
  st.boatY = kBoatStartY;
  st.speed = 0;
  st.sail = 0;
  st.scroll = 0;
  st.heading = 0;
  st.windStrength = 6;
  st.fuel = kFuelPerAttempt;
  st.motorOn = 0;
  st.lives -= 1;
  // Zero lives still allows another attempt: starting from 5, the sixth crash gives -1 and ends
  // the game.
  if (st.lives < 0) return Transfer::GameOver;
  if (st.levelDone == 1) {
    // Cleared so that the next crash repeats its course instead of moving on.
    st.levelDone = 0;
    return Transfer::NextCourse;
  }
  return Transfer::Run;
}

Transfer completeCourse(Game& game) {
  RaceState& st = game.st;
  traceEvent(game, "complete");
  game.svc.playMelody("cdefcdc");
  // Makes up for the life crashReset takes, so finishing with 0 lives goes to 1, back to 0, and
  // play continues.
  st.lives += 1;
  st.levelDone = 1;
  return crashReset(game);
}

Transfer nextCourse(Game& game) {
  if (loadCourse(game) == Transfer::Victory) return Transfer::Victory;
  game.st.levelLoop += 1;
  readDelayCount(game);
  return Transfer::Run;
}

void gameOver(Game& game) {
  traceEvent(game, "gameover");
  if (game.runLog) game.runLog->ended(RunEnd::GameOver);
  endScreen(game, "SPIELENDE");
}

void victory(Game& game) {
  traceEvent(game, "victory");
  if (game.runLog) game.runLog->ended(RunEnd::Victory);
  endScreen(game, "SIEG");
}

}  // namespace marevol
