// Touch controls for phones and tablets: buttons for the keys the game uses,
// laid out for two thumbs (steering on the left, sail and motor on the
// right, Esc and "any key" above). A held button repeats like a held key.

import { entry, KIND_CHARACTER, KIND_MODIFIER, KIND_SCAN, KIND_TYPED } from './keys.js';

const REPEAT_DELAY_MS = 400;
const REPEAT_EVERY_MS = 120;

// data-key of a button: the key-down it gives.
export const TOUCH_KEYS = {
  left: entry(KIND_SCAN, 75),
  right: entry(KIND_SCAN, 77),
  up: entry(KIND_SCAN, 72),
  down: entry(KIND_SCAN, 80),
  space: entry(KIND_TYPED, 32),
  esc: entry(KIND_CHARACTER, 27),
  // Ends the title, the waits and the pauses without typing anything.
  any: entry(KIND_MODIFIER, 0),
};

export function wantsTouchControls() {
  return globalThis.matchMedia?.('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
}

export class TouchControls {
  constructor(root, press) {
    this.root = root;
    this.press = press;
    this.repeats = new Map();
    for (const button of root.querySelectorAll('[data-key]')) {
      const key = TOUCH_KEYS[button.dataset.key];
      button.addEventListener('pointerdown', (e) => {
        e.preventDefault();
        button.setPointerCapture?.(e.pointerId);
        this.hold(e.pointerId, key, button);
      });
      for (const end of ['pointerup', 'pointercancel', 'lostpointercapture'])
        button.addEventListener(end, (e) => this.release(e.pointerId));
      button.addEventListener('contextmenu', (e) => e.preventDefault());
    }
    globalThis.addEventListener('blur', () => this.releaseAll());
  }

  show(visible) { this.root.hidden = !visible; }

  hold(pointer, key, button) {
    this.release(pointer);
    this.press(key);
    button.classList.add('held');
    const state = { button, timer: 0 };
    const again = () => {
      this.press(key);
      state.timer = setTimeout(again, REPEAT_EVERY_MS);
    };
    state.timer = setTimeout(again, REPEAT_DELAY_MS);
    this.repeats.set(pointer, state);
  }

  release(pointer) {
    const state = this.repeats.get(pointer);
    if (!state) return;
    clearTimeout(state.timer);
    state.button.classList.remove('held');
    this.repeats.delete(pointer);
  }

  releaseAll() {
    for (const pointer of [...this.repeats.keys()]) this.release(pointer);
  }
}
