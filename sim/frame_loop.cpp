/*
 * Runs the race frame by frame. runFrame performs the steps in a fixed order on the shared
 * RaceState and stops early on Esc, a finished course or a crash; runFrames presents, traces and
 * logs each frame, then decides whether to go on. game.frame carries facts about the current frame
 * to the trace.
 */
#include "sim/frame_loop.hpp"

#include "display/boat.hpp"
#include "display/course_view.hpp"
#include "display/playfield.hpp"
#include "machine/fatal.hpp"
#include "machine/numbers.hpp"
#include "sim/controls.hpp"
#include "sim/frame_trace.hpp"
#include "sim/probes.hpp"
#include "sim/sailing.hpp"
#include "sim/wind.hpp"
#include "state/number_reader.hpp"
#include "state/race_rules.hpp"

namespace marevol {

void readDelayCount(Game& game) {
  NumberReading n = readNumberText(game.svc.commandLineText());
  if (n.overflow) throw FatalError("Overflow");
  game.st.delayCount = n.value;
}

std::uint64_t busyWait(RaceState& st) {
  st.delayEnd = st.delayCount;
  // i counts 1, 2, 3, ... while i <= delayEnd; the passes are counted, not spun.
  const long double end = st.delayEnd;
  // Written as a negation so that NaN also takes this branch. The counter is 1 because a loop sets
  // it before its first test.
  if (!(end >= 1.0L)) {
    st.i = 1;
    return 0;
  }
  const long double whole = floorWhole(end);
  if (whole >= static_cast<long double>(kMaxBusyWaitPasses)) {
    st.i = static_cast<float>(kMaxBusyWaitPasses);
    return kMaxBusyWaitPasses;
  }
  const auto passes = static_cast<std::uint64_t>(whole);
  // The counter ends one past the last pass: a delay of 5.7 makes 5 passes and leaves i at 6.
  st.i = store(whole + 1.0L);
  return passes;
}

FrameEnd runFrame(Game& game) {
  Service& svc = game.svc;
  RaceState& st = game.st;
  // Clears the flags of the frame before, which the trace would otherwise report again.
  game.frame = FrameRecord{};

  svc.busyWait(busyWait(st));             // 1
  game.frame.clock = svc.clockSeconds();  // 2
  svc.reseedRandom(static_cast<double>(game.frame.clock));
  // A space key in step 8 can switch the motor on again; the next frame's check turns it off.
  if (st.fuel <= 0) {  // 3
    st.motorOn = 0;
    st.fuel = 0;
  }
  drawCourse(svc.screen(), st);  // 4
  rollWindDice(game);            // 5
  if (st.dice == kDiceWindTurns) turnWind(game);
  updatePanel(svc.screen(), st);  // 6
  burnFuel(st);
  changeWindStrength(game);                        // 7
  if (pollControls(game)) return FrameEnd::Esc;    // 8
  drawBoat(svc.screen(), st);                      // 9
  if (sailingStep(st)) return FrameEnd::Complete;  // 10
  // Set only here, so a frame that ends by Esc or completion is traced without probes.
  game.frame.probesRan = true;
  if (probeCollisions(game)) return FrameEnd::Crash;  // 11
  return FrameEnd::Next;                              // 12
}

Transfer runFrames(Game& game) {
  for (;;) {
    game.svc.beginFrame();
    const FrameEnd end = runFrame(game);
    game.svc.present();
    traceFrame(game, end);
    if (game.runLog) game.runLog->frameEnded(game.svc.frame(), end == FrameEnd::Crash, end == FrameEnd::Complete);
    if (game.runLog && end == FrameEnd::Esc) game.runLog->ended(RunEnd::Esc);
    // Tested after logging and before the switch: a crash or finish on the last allowed frame is
    // recorded, but the result is Quit.
    if (game.frameLimit && game.svc.frame() >= *game.frameLimit) return Transfer::Quit;
    switch (end) {
      case FrameEnd::Next: break;
      case FrameEnd::Crash: return Transfer::Crash;
      case FrameEnd::Complete: return Transfer::Complete;
      case FrameEnd::Esc: return Transfer::Quit;
    }
  }
}

}  // namespace marevol
