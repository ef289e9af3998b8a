#include "display/playfield.hpp"

#include "display/wind_arrow.hpp"
#include "flow/race_rules.hpp"
#include "platform/numbers.hpp"

namespace marevol {

namespace {

using LD = long double;

// A panel bar: red from row 160 up by h, then yellow from there to row 100.
void drawBar(Screen& screen, std::int16_t left, std::int16_t right, LD h) {
  screen.fillBoxRelative(Point16{left, 160}, static_cast<std::int16_t>(right - left), toCoord(-h), 4);
  screen.fillBoxFromCursor(Point16{left, 100}, 14);
}

}  // namespace

bool drawPlayfield(Game& game) {
  Service& svc = game.svc;
  Screen& screen = svc.screen();
  RaceState& st = game.st;
  // The F10 mark is looked at between every two steps.
  const auto interrupted = [&svc] { return svc.takeF10Pending(); };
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
  drawWindArrow(screen, st.windDir);
  if (interrupted()) return true;
  printWindName(game);
  if (interrupted()) return true;
  st.fuel = kFuelPerAttempt;
  return interrupted();
}

void updatePanel(Game& game) {
  Screen& screen = game.svc.screen();
  const RaceState& st = game.st;
  drawBar(screen, 10, 30, static_cast<LD>(st.windStrength) * 5);
  drawBar(screen, 40, 60, static_cast<LD>(st.speed) * 5);
  drawBar(screen, 70, 90, static_cast<LD>(st.fuel) / 10);
  screen.locateText(22, 3);
  screen.printText("W   S   B", true);
  screen.locateText(11, 1);
  screen.printText(" HM:", true);
  if (st.motorOn == 1) {
    screen.locateText(11, 5);
    screen.printText("on ", true);
  }
  if (st.motorOn == 0) {
    screen.locateText(11, 5);
    screen.printText("off", true);
  }
  screen.locateText(12, 1);
  screen.printText(" Leben:", false);
  screen.printNumber(st.lives, true);
}

void burnFuel(RaceState& st) {
  if (st.motorOn == 1) st.fuel = store(static_cast<LD>(st.fuel) - 1);
}

void printWindName(Game& game) {
  Screen& screen = game.svc.screen();
  const RaceState& st = game.st;
  screen.locateText(9, 1);
  screen.setColours(4, 11);
  const auto index = static_cast<std::size_t>(clampWhole(roundHalfEven(st.windStrength), 0, 10));
  screen.printText(st.windNames[index], true);
}

}  // namespace marevol
