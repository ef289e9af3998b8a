#include "flow/run_game.hpp"

#include <cstdio>
#include <new>

#include "flow/race_end.hpp"
#include "flow/startup.hpp"
#include "machine/fatal.hpp"
#include "program/trace.hpp"
#include "sim/frame_loop.hpp"

namespace marevol {

namespace {

// A location for the report in the customary segment:offset form, derived from
// the message so that the same failure always reports the same place.
std::string reportAddress(const std::string& message) {
  unsigned hash = 2166136261u;
  for (unsigned char c : message) hash = (hash ^ c) * 16777619u;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X:%04X", 0x1000u + ((hash >> 16) & 0x0FFFu), hash & 0xFFFFu);
  return buf;
}

}  // namespace

void showFatalReport(Service& svc, const std::string& message) {
  if (Trace* trace = svc.trace()) trace->fatal(message);
  Screen& screen = svc.screen();
  screen.printText("", true);
  screen.printText(message + " in module MAREVOL2 at address " + reportAddress(message), true);
  screen.printText("", true);
  screen.printText("Hit any key to return to system", false);
  svc.waitForAnyKey();
}

Transfer advance(Game& game, Transfer next) {
  switch (next) {
    case Transfer::Run: return runFrames(game);
    case Transfer::Crash: return crashReset(game);
    case Transfer::Complete: return completeCourse(game);
    case Transfer::NextCourse: return nextCourse(game);
    case Transfer::GameOver: gameOver(game); return Transfer::Quit;
    case Transfer::Victory: victory(game); return Transfer::Quit;
    case Transfer::Quit: break;
  }
  return Transfer::Quit;
}

int runGame(Game& game) {
  try {
    Transfer next = startGame(game);
    while (next != Transfer::Quit) next = advance(game, next);
    return 0;
  } catch (const FatalError& e) {
    if (game.runLog) game.runLog->ended(RunEnd::Fatal);
    showFatalReport(game.svc, e.what());
    return 1;
  } catch (const std::bad_alloc&) {
    // What the failed step held is given back by now, and the report needs
    // little: it is the game's fatal error like any other.
    game.outOfMemory = true;
    if (game.runLog) game.runLog->ended(RunEnd::Fatal);
    showFatalReport(game.svc, kOutOfMemory);
    return 1;
  }
}

int runToEnd(Game& game) {
  int status = 0;
  try {
    status = runGame(game);
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  // Whatever did not end the game itself stopped it (a frame limit, the
  // window closed, a signal).
  if (game.runLog) game.runLog->ended(RunEnd::Stopped);
  return status;
}

}  // namespace marevol
