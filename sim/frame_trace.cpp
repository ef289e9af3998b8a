/*
 * Writes one JSON object per race frame, from the state as the frame left it and the facts in
 * game.frame. It runs after runFrame, so the values include that frame's key presses and, unless
 * Esc ended it, its sailing step.
 */
#include "sim/frame_trace.hpp"

#include <string>

#include "program/trace.hpp"

namespace marevol {

namespace {

const char* endName(FrameEnd end) {
  switch (end) {
    case FrameEnd::Next: return "next";
    case FrameEnd::Crash: return "crash";
    case FrameEnd::Complete: return "complete";
    case FrameEnd::Esc: return "esc";
  }
  return "next";
}

}  // namespace

void traceFrame(Game& game, FrameEnd end) {
  Trace* trace = game.svc.trace();
  // Without a trace, no text is built.
  if (!trace) return;
  const RaceState& st = game.st;
  JsonLine line;
  line.fieldInt("frame", static_cast<std::int64_t>(game.svc.frame()))
      .fieldFloat("clock", game.frame.clock)
      .fieldFloat("dice", st.dice)
      .fieldFloat("windDir", st.windDir);
  // null marks a frame without a turn, so that windShift is not taken for a new shift.
  if (game.frame.windTurned) {
    line.fieldFloat("windShift", st.windShift);
  } else {
    line.fieldNull("windShift");
  }
  line.fieldFloat("windStrength", st.windStrength)
      .fieldFloat("heading", st.heading)
      .fieldFloat("sail", st.sail)
      .fieldFloat("speed", st.speed)
      .fieldFloat("boatY", st.boatY)
      .fieldFloat("scroll", st.scroll)
      .fieldFloat("fuel", st.fuel)
      .fieldFloat("motorOn", st.motorOn)
      .fieldFloat("lives", st.lives)
      .fieldFloat("sailShape", st.sailShape);
  if (game.frame.probesRan) {
    std::string probes = "[";
    // Slots count from 1. The text is an array of pairs, [[x1,y1],...,[x6,y6]], passed raw because
    // field() would quote it as a string.
    for (int n = 1; n <= 6; ++n) {
      if (n > 1) probes += ',';
      probes += '[' + JsonLine::floatText(st.probeX[n]) + ',' + JsonLine::floatText(st.probeY[n]) + ']';
    }
    probes += ']';
    line.fieldRaw("probes", probes);
  } else {
    line.fieldNull("probes");
  }
  line.field("end", endName(end));
  trace->write(line);
}

}  // namespace marevol
