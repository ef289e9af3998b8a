/*
 * Drains the keyboard buffer once a frame and turns keys into changes of heading, sail and motor.
 * Steps add up while keys are read, and the ranges are applied once at the end.
 */
#include "sim/controls.hpp"

namespace marevol {

namespace {

const KeyText kRight = KeyText::extended(KeyDown::kScanRight);
const KeyText kLeft = KeyText::extended(KeyDown::kScanLeft);
const KeyText kUp = KeyText::extended(KeyDown::kScanUp);
const KeyText kDown = KeyText::extended(KeyDown::kScanDown);
const KeyText kEsc = KeyText::of(27);
const KeyText kSpace = KeyText::of(' ');

}  // namespace

bool pollControls(Game& game) {
  RaceState& st = game.st;
  Service& svc = game.svc;
  svc.startKeyPoll();
  for (int poll = 1; poll <= 200; ++poll) {
    // Keys enter the buffer only when the poll starts: once it is empty, the
    // remaining polls all read "" and change nothing.
    if (!svc.keyboard().hasKey()) {
      // The state that running through all the remaining empty polls would leave.
      st.poll = 200;
      st.keyText.clear();
      break;
    }
    st.poll = static_cast<float>(poll);
    const KeyText key = svc.keyboard().readKey();
    st.keyText.assign(key.view());
    if (key.empty()) continue;
    if (key == kRight) {
      st.heading += 1;
    } else if (key == kLeft) {
      st.heading -= 1;
    } else if (key == kUp) {
      st.sail += 1;
    } else if (key == kDown) {
      st.sail -= 1;
    } else if (key == kEsc) {
      // Leaves before the ranges below are applied.
      return true;
    } else if (key == kSpace) {
      if (st.motorOn == 0) {
        st.motorOn = 1;
      } else if (st.motorOn == 1) {
        st.motorOn = 0;
      }
    }
  }
  if (st.sail < 0) st.sail = 0;
  if (st.sail > 3) st.sail = 3;
  // The wrap is a reset, not a modulo: three left keys in one frame from heading 0 give -3, then
  // 7.
  if (st.heading < 0) st.heading = 7;
  if (st.heading > 7) st.heading = 0;
  return false;
}

}  // namespace marevol
