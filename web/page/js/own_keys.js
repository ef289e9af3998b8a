// The player's own keys, as the desktop's settings file has them:
// steer-left, steer-right, sail-up, sail-down, motor and end, each a key by
// the desktop's key names ("A", "Left Shift", "Keypad 4", ...). A key of one's
// own gives its game key (and not its text), except while the game reads a
// file name; the game's own keys keep working as well.

import { entry, KIND_CHARACTER, KIND_SCAN, KIND_TYPED } from './keys.js';

export const GAME_KEYS = [
  { name: 'steer-left', label: 'Turn left', entry: entry(KIND_SCAN, 75) },
  { name: 'steer-right', label: 'Turn right', entry: entry(KIND_SCAN, 77) },
  { name: 'sail-up', label: 'Sail up', entry: entry(KIND_SCAN, 72) },
  { name: 'sail-down', label: 'Sail down', entry: entry(KIND_SCAN, 80) },
  { name: 'motor', label: 'Motor', entry: entry(KIND_TYPED, 32) },
  { name: 'end', label: 'End the game', entry: entry(KIND_CHARACTER, 27) },
];

// The desktop's names of keys that do not type one character.
const CODE_NAMES = {
  ShiftLeft: 'Left Shift', ShiftRight: 'Right Shift', ControlLeft: 'Left Ctrl', ControlRight: 'Right Ctrl',
  AltLeft: 'Left Alt', AltRight: 'Right Alt', Space: 'Space', Enter: 'Return', NumpadEnter: 'Keypad Enter',
  Tab: 'Tab', Backspace: 'Backspace', ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
  Home: 'Home', End: 'End', PageUp: 'PageUp', PageDown: 'PageDown', Insert: 'Insert', Delete: 'Delete',
  CapsLock: 'CapsLock', NumpadAdd: 'Keypad +', NumpadSubtract: 'Keypad -', NumpadMultiply: 'Keypad *',
  NumpadDivide: 'Keypad /', NumpadDecimal: 'Keypad .',
};
for (let n = 0; n <= 9; ++n) CODE_NAMES[`Numpad${n}`] = `Keypad ${n}`;
for (let n = 1; n <= 10; ++n) CODE_NAMES[`F${n}`] = `F${n}`;

// The desktop's name of the key of a keydown event, or '' for one that cannot
// be one's own (Escape, F11, F12 and Pause are the page's and the game's).
export function keyName(e) {
  if (e.code in CODE_NAMES) return CODE_NAMES[e.code];
  const chars = Array.from(e.key || '');
  if (chars.length === 1 && e.key !== ' ') return e.key.toUpperCase();
  return '';
}

// Which own key a keydown event is: the game key's entry, or undefined.
export function ownKeyEntry(keys, e) {
  const name = keyName(e);
  if (!name) return undefined;
  for (const k of GAME_KEYS) if (keys[k.name] && keys[k.name].toUpperCase() === name.toUpperCase()) return k.entry;
  return undefined;
}

// The "Your own keys" panel: one button per game key; pressed, it takes the
// next key as that game key (Esc keeps the choice, Backspace or Delete clears
// it). `changed(keys)` keeps the choices.
export class OwnKeysPanel {
  constructor(root, keys, changed) {
    this.root = root;
    this.keys = keys;
    this.changed = changed;
    this.buttons = new Map();
    const table = root.querySelector('tbody');
    for (const k of GAME_KEYS) {
      const row = document.createElement('tr');
      const th = document.createElement('th');
      th.textContent = `${k.label} (${k.name})`;
      const td = document.createElement('td');
      const b = document.createElement('button');
      b.type = 'button';
      b.dataset.gameKey = k.name;
      b.addEventListener('click', () => this.choose(k.name));
      b.addEventListener('keydown', (e) => this.take(e, k.name));
      b.addEventListener('blur', () => this.show());
      td.append(b);
      row.append(th, td);
      table.append(row);
      this.buttons.set(k.name, b);
    }
    this.choosing = '';
    this.show();
  }

  show() {
    this.choosing = '';
    for (const [name, b] of this.buttons) {
      b.textContent = this.keys[name] || 'none';
      b.setAttribute('aria-label', `${name}: ${this.keys[name] || 'no key of your own'}; press to choose`);
    }
  }

  choose(name) {
    this.show();
    this.choosing = name;
    this.buttons.get(name).textContent = 'press a key…';
  }

  take(e, name) {
    if (this.choosing !== name) return;
    e.preventDefault();
    e.stopPropagation();
    if (e.key === 'Escape') {
      this.show();
      return;
    }
    if (e.key === 'Backspace' || e.key === 'Delete') delete this.keys[name];
    else {
      const key = keyName(e);
      if (!key) return;
      this.keys[name] = key;
    }
    this.changed(this.keys);
    this.show();
  }
}
