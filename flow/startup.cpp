/*
 * Brings the program from launch to its first frame: state, title, playfield, then the first
 * course load. The stages before loading look at the F10 mark between their steps, and a press
 * sends startGame to the file prompt and then to a fresh drawing of the playfield. Once a drawing
 * finishes undisturbed, the trap is switched off and courses are read.
 */
#include "flow/startup.hpp"

#include "display/playfield.hpp"
#include "display/wind_arrow.hpp"
#include "flow/course_loading.hpp"
#include "sim/frame_loop.hpp"
#include "state/race_rules.hpp"

namespace marevol {

namespace {

// Steps 2 to 6 of start-up, each one followed by a look at the F10 mark.
bool prepareState(Game& game) {
  Service& svc = game.svc;
  RaceState& st = game.st;
  st.arraySize = kArraySize;
  st.obstX1.fill(0), st.obstY1.fill(0), st.obstX2.fill(0), st.obstY2.fill(0), st.obstColor.fill(0);
  st.drawnX1.fill(0), st.drawnY1.fill(0), st.drawnX2.fill(0), st.drawnY2.fill(0);
  if (svc.keyboard().takeF10Pending()) return true;
  st.lives = 5;
  if (svc.keyboard().takeF10Pending()) return true;
  svc.screen().setGraphicsMode();
  if (svc.keyboard().takeF10Pending()) return true;
  // Slot 0 is left alone, since the strengths are named from 1.
  for (std::size_t n = 1; n <= 10; ++n) st.windNames[n] = kWindNames[n];
  if (svc.keyboard().takeF10Pending()) return true;
  st.windStrength = 6;
  st.boatY = kBoatStartY;
  st.boatX = kBoatStartX;
  return svc.keyboard().takeF10Pending();
}

}  // namespace

bool titleScreen(Game& game) {
  Service& svc = game.svc;
  Screen& screen = svc.screen();
  screen.clearScreen();
  if (svc.keyboard().takeF10Pending()) return true;
  for (const char* line : kTitleLines) {
    screen.printText(line, true);
    if (svc.keyboard().takeF10Pending()) return true;
  }
  svc.waitSeconds(20);
  // An F10 that ended the wait skips the final clearing: the prompt clears itself.
  if (svc.keyboard().takeF10Pending()) return true;
  screen.clearScreen();
  return svc.keyboard().takeF10Pending();
}

void askCourseFile(Game& game) {
  Service& svc = game.svc;
  for (;;) {
    svc.screen().clearScreen();
    if (svc.keyboard().takeF10Pending()) continue;
    std::string answer = svc.readLine("Dateiname: ");
    if (svc.keyboard().takeF10Pending()) continue;
    // Stored as well as opened, because startGame later tests the name to see whether a file was
    // chosen here.
    game.st.courseFileName = std::move(answer);
    if (svc.keyboard().takeF10Pending()) continue;
    game.courseFile.open(game.st.courseFileName);
    if (svc.keyboard().takeF10Pending()) continue;
    return;
  }
}

bool drawPlayfield(Game& game) {
  Service& svc = game.svc;
  Screen& screen = svc.screen();
  RaceState& st = game.st;
  // The F10 mark is looked at between every two steps.
  const auto interrupted = [&svc] { return svc.keyboard().takeF10Pending(); };
  // Both dividers must stand before the fills, which use them as borders: the water (9) spreads
  // from x 151 until the line in 15 at x 111, the panel (11) from x 1 until the line in 4 at x
  // 110.
  screen.drawLine(110, 0, 110, 200, 4);
  if (interrupted()) return true;
  screen.drawLine(111, 0, 111, 200, 15);
  if (interrupted()) return true;
  screen.floodFill(151, 61, 9, 15);
  if (interrupted()) return true;
  screen.floodFill(1, 1, 11, 4);
  if (interrupted()) return true;
  screen.setColours(12, 11);
  if (interrupted()) return true;
  screen.locateText(2, 7);
  screen.printText("N", true);
  if (interrupted()) return true;
  st.windDir = 2;
  // The arrow must follow the panel fill, which would otherwise stop at its outline, also in
  // colour 4.
  drawWindArrow(screen, st.windDir);
  if (interrupted()) return true;
  printWindName(screen, st);
  if (interrupted()) return true;
  st.fuel = kFuelPerAttempt;
  return interrupted();
}

Transfer startGame(Game& game) {
  Service& svc = game.svc;
  svc.keyboard().enableF10Trap();
  bool ask = prepareState(game);
  if (!ask) ask = titleScreen(game);
  for (;;) {
    if (ask) askCourseFile(game);
    ask = drawPlayfield(game);
    if (!ask) break;
  }
  svc.keyboard().disableF10Trap();
  // Still empty only when F10 never led to the prompt, since opening an empty name there ends the
  // program.
  if (game.st.courseFileName.empty()) game.courseFile.open(game.defaultCourseFile);
  if (loadFirstCourses(game) == Transfer::Victory) return Transfer::Victory;
  readDelayCount(game);
  return Transfer::Run;
}

}  // namespace marevol
