// What the page keeps between visits, in localStorage: the sound switch, the
// last course file opened, and the player's own keys. A browser that keeps
// nothing (storage turned off, a private window that is full) only forgets.

const PREFIX = 'marevol.';
// A course file larger than this is played but not kept.
export const MAX_KEPT_COURSE_BYTES = 1 << 20;

function read(name) {
  try {
    return globalThis.localStorage?.getItem(PREFIX + name) ?? null;
  } catch {
    return null;
  }
}

function write(name, value) {
  try {
    if (value === null) globalThis.localStorage?.removeItem(PREFIX + name);
    else globalThis.localStorage?.setItem(PREFIX + name, value);
    return true;
  } catch {
    return false;
  }
}

export function keptMute() {
  const v = read('mute');
  return v === null ? null : v === '1';
}

export function keepMute(muted) { write('mute', muted ? '1' : '0'); }

function toBase64(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text);
}

// The last course file opened: { name, bytes }, or null.
export function keptCourse() {
  try {
    const v = JSON.parse(read('course') ?? 'null');
    if (!v || typeof v.name !== 'string' || typeof v.bytes !== 'string') return null;
    return { name: v.name, bytes: Uint8Array.from(atob(v.bytes), (c) => c.charCodeAt(0)) };
  } catch {
    return null;
  }
}

export function keepCourse(name, bytes) {
  if (bytes.length > MAX_KEPT_COURSE_BYTES) return false;
  return write('course', JSON.stringify({ name, bytes: toBase64(bytes) }));
}

// The player's own keys: { 'steer-left': 'A', ... } by the desktop settings
// file's names and the desktop's key names.
export function keptKeys() {
  try {
    const v = JSON.parse(read('keys') ?? '{}');
    return v && typeof v === 'object' ? v : {};
  } catch {
    return {};
  }
}

export function keepKeys(keys) { write('keys', JSON.stringify(keys)); }
