// The page's own modules under node: the key mapping (the desktop window's)
// and the URL parameters.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { entry, keyDownMeaning, KIND_CHARACTER, KIND_MODIFIER, KIND_SCAN, KIND_TYPED } from '../page/js/keys.js';
import { DEFAULT_FPS, readParams } from '../page/js/params.js';

const key = (k, extra = {}) => ({ key: k, ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, repeat: false, ...extra });

test('keys give the desktop window key-downs', () => {
  const cases = [
    ['ArrowRight', {}, { entry: entry(KIND_SCAN, 77) }],
    ['ArrowLeft', {}, { entry: entry(KIND_SCAN, 75) }],
    ['ArrowUp', {}, { entry: entry(KIND_SCAN, 72) }],
    ['ArrowDown', {}, { entry: entry(KIND_SCAN, 80) }],
    ['F1', {}, { entry: entry(KIND_SCAN, 59) }],
    ['F10', {}, { entry: entry(KIND_SCAN, 68) }],
    ['Home', {}, { entry: entry(KIND_SCAN, 71) }],
    ['PageUp', {}, { entry: entry(KIND_SCAN, 73) }],
    ['End', {}, { entry: entry(KIND_SCAN, 79) }],
    ['PageDown', {}, { entry: entry(KIND_SCAN, 81) }],
    ['Insert', {}, { entry: entry(KIND_SCAN, 82) }],
    ['Delete', {}, { entry: entry(KIND_SCAN, 83) }],
    ['Escape', {}, { entry: entry(KIND_CHARACTER, 27) }],
    ['Enter', {}, { entry: entry(KIND_CHARACTER, 13) }],
    ['Backspace', {}, { entry: entry(KIND_CHARACTER, 8) }],
    ['Tab', {}, { entry: entry(KIND_CHARACTER, 9), passOn: true }],
    [' ', {}, { entry: entry(KIND_TYPED, 32) }],
    ['a', {}, { entry: entry(KIND_TYPED, 97) }],
    ['A', { shiftKey: true }, { entry: entry(KIND_TYPED, 65) }],
    ['ü', {}, { entry: entry(KIND_TYPED, 0xfc) }],
    ['§', { shiftKey: true }, { entry: entry(KIND_TYPED, 0xa7) }],
    ['@', { ctrlKey: true, altKey: true }, { entry: entry(KIND_TYPED, 64) }], // AltGr
    ['c', { ctrlKey: true }, { entry: entry(KIND_CHARACTER, 3), passOn: true }],
    ['Z', { ctrlKey: true, shiftKey: true }, { entry: entry(KIND_CHARACTER, 26), passOn: true }],
    ['1', { ctrlKey: true }, null],
    ['Shift', {}, { entry: entry(KIND_MODIFIER, 0) }],
    ['Control', {}, { entry: entry(KIND_MODIFIER, 0) }],
    ['Alt', {}, { entry: entry(KIND_MODIFIER, 0) }],
    ['Shift', { repeat: true }, { swallow: true }],
    ['Enter', { altKey: true }, { action: 'fullscreen' }],
    ['F11', {}, { action: 'fullscreen' }],
    ['F12', {}, { action: 'screenshot' }],
    ['F12', { repeat: true }, { swallow: true }],
    ['ArrowRight', { repeat: true }, { entry: entry(KIND_SCAN, 77) }],
    ['a', { metaKey: true }, null],
    ['Dead', {}, null],
    ['CapsLock', {}, null],
    ['F13', {}, null],
    ['😀', {}, { entry: entry(KIND_TYPED, 0x1f600) }],
  ];
  for (const [k, extra, want] of cases) assert.deepEqual(keyDownMeaning(key(k, extra)), want, `${k} ${JSON.stringify(extra)}`);
});

test('URL parameters', () => {
  const cases = [
    ['', { course: '', replay: '', frames: -1, fps: DEFAULT_FPS, mute: false, trace: false, delay: '', problems: [] }],
    ['?course=c.dat&replay=r.script&frames=40&fps=0&mute=1&trace=1&delay=%201000',
      { course: 'c.dat', replay: 'r.script', frames: 40, fps: 0, mute: true, trace: true, delay: ' 1000', problems: [] }],
    ['?fps=30.5&mute=0&trace=yes', { fps: 30.5, mute: false, trace: false, problems: [] }],
    ['?frames=-3&fps=fast', { frames: -1, fps: DEFAULT_FPS, problems: ['frames=-3: a whole number from 1 is needed (the frames to play)', 'fps=fast: 0 (unpaced) or a number from 0.1 to 1000 is needed'] }],
    ['?fps=1001&frames=1e3', { frames: -1, fps: DEFAULT_FPS, problems: ['frames=1e3: a whole number from 1 is needed (the frames to play)', 'fps=1001: 0 (unpaced) or a number from 0.1 to 1000 is needed'] }],
    ['?fps=', { fps: DEFAULT_FPS, problems: ['fps=: 0 (unpaced) or a number from 0.1 to 1000 is needed'] }],
  ];
  for (const [search, want] of cases) {
    const got = readParams(search);
    for (const [k, v] of Object.entries(want)) assert.deepEqual(got[k], v, `${search}: ${k}`);
  }
});

// The desktop's ranges (--frames, --fps): what it refuses is refused here.
test('frames and fps take the values the desktop takes', () => {
  const cases = [
    // [query, value taken or null when refused]
    ['frames=1', 1], ['frames=0', null], ['frames=000', null], ['frames=007', 7], ['frames=999999999999999999', null],
    ['frames=9007199254740991', 9007199254740991], ['frames=1000000000000000000', null], ['frames=+5', null],
    ['frames= 5', null], ['frames=', null],
    ['fps=0', 0], ['fps=0.1', 0.1], ['fps=1000', 1000], ['fps=0.0001', null], ['fps=0.09', null],
    ['fps=1000.000000001', null], ['fps=18.2', 18.2], ['fps=.5', null], ['fps=5.', null], ['fps=1e2', null],
    ['fps=-1', null], ['fps=%2010', null], ['fps=12345', null], ['fps=1.0000000001', null], ['fps=Infinity', null],
  ];
  for (const [query, taken] of cases) {
    const name = query.split('=')[0];
    const got = readParams(`?${query}`);
    const fallback = name === 'frames' ? -1 : DEFAULT_FPS;
    assert.equal(got[name], taken ?? fallback, query);
    assert.equal(got.problems.length, taken === null ? 1 : 0, `${query}: ${got.problems}`);
    if (taken === null) assert.ok(got.problems[0].startsWith(`${name}=`), `${query}: the refused value is named`);
  }
  // A refused value shows without control characters, cut short.
  const long = readParams(`?fps=${'9'.repeat(200)}%0A`).problems[0];
  assert.ok(long.length < 160 && !long.includes('\n'), long);
});
