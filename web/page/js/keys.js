// Keys of the browser keyboard as the game's key-downs, exactly as the
// desktop window maps its keys: arrows, F1..F10, Home, End, Page Up/Down,
// Insert and Delete (also the keypad's without Num Lock) give their PC scan
// codes; Esc, Enter, Backspace and Tab their character codes; Ctrl with a
// letter its control character; Shift, Ctrl and Alt alone are key-downs that
// give no text; every other key gives the character it types. Alt+Enter and
// F11 switch fullscreen, F12 takes a screenshot.
//
// A key-down is one number for the program's key queue: kind * 2^24 + value,
// with kind 1 a character code, 2 a typed Unicode character (the program
// turns it into code page 437), 3 a scan code, 4 a modifier alone.

export const KIND_CHARACTER = 1;
export const KIND_TYPED = 2;
export const KIND_SCAN = 3;
export const KIND_MODIFIER = 4;

export const entry = (kind, value) => kind * 0x1000000 + value;

const SCAN_CODES = {
  ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77,
  F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
  Home: 71, PageUp: 73, End: 79, PageDown: 81, Insert: 82, Delete: 83,
};

const CHARACTER_CODES = { Escape: 27, Enter: 13, Backspace: 8 };

const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'AltGraph']);

// What a keydown event means: { entry } for the game, { action } for the page
// ('fullscreen', 'screenshot'), { swallow } for a key the page takes without
// effect (a modifier's auto-repeat), or null for a key left to the browser.
// `passOn` is set when the browser's own shortcut should still work.
export function keyDownMeaning(e) {
  const key = e.key;
  if ((key === 'Enter' && e.altKey) || key === 'F11') return e.repeat ? { swallow: true } : { action: 'fullscreen' };
  if (key === 'F12') return e.repeat ? { swallow: true } : { action: 'screenshot' };
  if (e.metaKey) return null;
  if (MODIFIERS.has(key)) return e.repeat ? { swallow: true } : { entry: entry(KIND_MODIFIER, 0) };
  if (key in SCAN_CODES) return { entry: entry(KIND_SCAN, SCAN_CODES[key]) };
  // Tab also moves the focus on, so that the keyboard can leave the picture.
  if (key === 'Tab') return { entry: entry(KIND_CHARACTER, 9), passOn: true };
  if (key in CHARACTER_CODES) return { entry: entry(KIND_CHARACTER, CHARACTER_CODES[key]) };
  if (e.ctrlKey && !e.altKey) {
    // Ctrl with a letter: its control character. The browser's shortcut
    // (Ctrl+R, Ctrl+L, ...) keeps working.
    if (/^[a-zA-Z]$/.test(key)) return { entry: entry(KIND_CHARACTER, key.toLowerCase().charCodeAt(0) - 96), passOn: true };
    return null;
  }
  const chars = Array.from(key);
  if (chars.length === 1) return { entry: entry(KIND_TYPED, chars[0].codePointAt(0)) };
  return null;
}
