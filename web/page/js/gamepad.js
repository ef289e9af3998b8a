// A game controller through the Gamepad API, mapped as on the desktop: the
// d-pad or the left stick steers (left/right) and sets the sail (up/down), A
// switches the motor, Start ends the game like Esc, and any other button ends
// a wait like a key that gives no text. A held direction or button repeats
// like a held key on the PC (after 500 ms, 10.9 times a second).
//
// While the page listens for controllers the browser looks for them about 60
// times a second, which costs as much CPU as the race itself. So the page
// listens while the game waits for a key (the title, the end, a pause) and,
// once a controller has been seen, all the time; in a race played without
// one it does not.

import { entry, KIND_CHARACTER, KIND_MODIFIER, KIND_SCAN, KIND_TYPED } from './keys.js';

const LEFT = entry(KIND_SCAN, 75), RIGHT = entry(KIND_SCAN, 77), UP = entry(KIND_SCAN, 72), DOWN = entry(KIND_SCAN, 80);
// The standard mapping's buttons.
const BUTTONS = { 0: entry(KIND_TYPED, 32), 9: entry(KIND_CHARACTER, 27), 12: UP, 13: DOWN, 14: LEFT, 15: RIGHT };
export const ANY_BUTTON = entry(KIND_MODIFIER, 0);
// The stick counts as pushed past a third of its way, as let go back within a quarter.
const STICK_ON = 11000 / 32767, STICK_OFF = 8000 / 32767;
const REPEAT_DELAY_MS = 500;
const REPEAT_EVERY_MS = 1000 / 10.9;

// What is held on one pad: a set of ids ('b3', 'x-', 'y+') with their entries.
export function heldControls(pad, stick) {
  const held = new Map();
  pad.buttons.forEach((b, i) => {
    if (b && (b.pressed || b.value > 0.5)) held.set(`b${i}`, BUTTONS[i] ?? ANY_BUTTON);
  });
  for (const [axis, minus, plus] of [[0, LEFT, RIGHT], [1, UP, DOWN]]) {
    const v = pad.axes[axis] ?? 0;
    const was = stick[axis] ?? 0;
    const now = v <= -STICK_ON ? -1 : v >= STICK_ON ? 1 : (v > -STICK_OFF && v < STICK_OFF) ? 0 : was;
    stick[axis] = now;
    if (now !== 0) held.set(`a${axis}${now > 0 ? '+' : '-'}`, now > 0 ? plus : minus);
  }
  return held;
}

export class Gamepads {
  // `press(entry)` is called for every press and repeat.
  constructor(press, now = () => performance.now()) {
    this.press = press;
    this.now = now;
    this.held = new Map();   // id -> entry of what was held at the last look
    this.sticks = new Map(); // pad index -> the stick's state
    this.last = null;        // { id, entry, next }: the control that repeats
    this.polling = false;
    this.seen = false;       // a controller has been connected
    this.listening = false;
    this.onConnected = () => {
      this.seen = true;
      this.start();
    };
    this.listen(true);
  }

  // Listens for controllers (on) or stops (off; not once one has been seen).
  listen(on) {
    const want = on || this.seen;
    if (want === this.listening) return;
    this.listening = want;
    if (want) globalThis.addEventListener('gamepadconnected', this.onConnected);
    else globalThis.removeEventListener('gamepadconnected', this.onConnected);
  }

  start() {
    if (this.polling) return;
    this.polling = true;
    const tick = () => {
      if (!this.poll()) {
        this.polling = false;
        return;
      }
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }

  // One look at the pads; false once none is connected.
  poll() {
    const pads = (navigator.getGamepads?.() ?? []).filter((p) => p && p.connected !== false);
    const held = new Map();
    for (const pad of pads) {
      if (!this.sticks.has(pad.index)) this.sticks.set(pad.index, {});
      for (const [id, e] of heldControls(pad, this.sticks.get(pad.index))) held.set(`${pad.index}:${id}`, e);
    }
    const t = this.now();
    for (const [id, e] of held) {
      if (this.held.has(id)) continue;
      this.press(e);
      this.last = { id, entry: e, next: t + REPEAT_DELAY_MS };
    }
    if (this.last && !held.has(this.last.id)) this.last = null;
    if (this.last && t >= this.last.next) {
      this.press(this.last.entry);
      this.last.next = Math.max(this.last.next + REPEAT_EVERY_MS, t - REPEAT_EVERY_MS);
    }
    this.held = held;
    return pads.length > 0;
  }

}
