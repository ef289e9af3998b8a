/*
 * Draws the instrument panel from the race state, which only burnFuel changes here.
 */
#include "display/playfield.hpp"

#include "machine/numbers.hpp"

namespace marevol {

namespace {

using LD = long double;

// A panel bar: red from row 160 up by h, then yellow from there to row 100.
void drawBar(Screen& screen, std::int16_t left, std::int16_t right, LD h) {
  // The second box starts at the cursor this one leaves behind, so the order must stay: wind
  // strength 6 gives h 30, red from 160 to 130, then yellow up to 100.
  screen.fillBoxRelative(Point16{left, 160}, static_cast<std::int16_t>(right - left), toCoord(-h), 4);
  screen.fillBoxFromCursor(Point16{left, 100}, 14);
}

}  // namespace

void updatePanel(Screen& screen, const RaceState& st) {
  drawBar(screen, 10, 30, static_cast<LD>(st.windStrength) * 5);
  drawBar(screen, 40, 60, static_cast<LD>(st.speed) * 5);
  drawBar(screen, 70, 90, static_cast<LD>(st.fuel) / 10);
  screen.locateText(22, 3);
  screen.printText("W   S   B", true);
  screen.locateText(11, 1);
  screen.printText(" HM:", true);
  if (st.motorOn == 1) {
    screen.locateText(11, 5);
    // The trailing blank wipes the last letter of an earlier "off".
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

void printWindName(Screen& screen, const RaceState& st) {
  screen.locateText(9, 1);
  screen.setColours(4, 11);
  // Ties go to the even number, so 6.5 picks name 6 and 7.5 picks name 8; the clamp keeps the
  // index inside the table.
  const auto index = static_cast<std::size_t>(clampWhole(roundHalfEven(st.windStrength), 0, 10));
  screen.printText(st.windNames[index], true);
}

}  // namespace marevol
