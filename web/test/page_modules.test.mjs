// The page's own modules under node: the key mapping (the desktop window's),
// the URL parameters and the picture's scaling.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { entry, keyDownMeaning, KIND_CHARACTER, KIND_MODIFIER, KIND_SCAN, KIND_TYPED } from '../page/js/keys.js';
import { DEFAULT_FPS, readParams } from '../page/js/params.js';
import { blend, scaleTaps, SharpScaler } from '../page/js/sharp_scale.js';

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

// The picture's scaling: up by whole factors, then linear down, as the
// desktop window scales it.
test('the picture is scaled in even blocks, a seam blended over one pixel at most', () => {
  // Worked by hand: 3 pixels to 4 go up to 6 (2 each), then 6 to 4.
  assert.deepEqual([...scaleTaps(3, 4).a], [0, 0, 1, 2]);
  assert.deepEqual([...scaleTaps(3, 4).b], [0, 1, 2, 2]);
  assert.deepEqual([...scaleTaps(3, 4).weightB], [0, 192, 64, 0]);
  // [source, shown]: the page's boxes (1366 x 768: 758 x 568), a whole
  // multiple, the same size, smaller than the picture, a phone's width.
  const cases = [[640, 758], [200, 568], [640, 1280], [200, 600], [640, 640], [640, 400], [200, 150], [640, 1179], [200, 2400]];
  for (const [src, dst] of cases) {
    const { a, b, weightB } = scaleTaps(src, dst);
    const k = Math.ceil(dst / src);
    for (let i = 0; i < dst; ++i) {
      assert.ok(weightB[i] >= 0 && weightB[i] < 256, `${src} to ${dst}: weight ${weightB[i]} at ${i}`);
      assert.equal(b[i], weightB[i] === 0 ? a[i] : a[i] + 1, `${src} to ${dst}: taps at ${i}`);
      if (i > 0) assert.ok(a[i] >= a[i - 1], `${src} to ${dst}: taps go back at ${i}`);
      if (dst % src === 0) assert.deepEqual([a[i], weightB[i]], [Math.floor(i / k), 0], `${src} to ${dst}: whole factor at ${i}`);
    }
    if (dst >= src) {
      // Every source pixel is seen, and a seam has at most one blended pixel.
      assert.equal(new Set(a).size + (new Set(a).has(src - 1) ? 0 : 1), src, `${src} to ${dst}: a pixel is lost`);
      const blended = new Map();
      for (let i = 0; i < dst; ++i) if (weightB[i]) blended.set(a[i], (blended.get(a[i]) ?? 0) + 1);
      for (const [j, n] of blended) assert.equal(n, 1, `${src} to ${dst}: the seam after ${j} over ${n} pixels`);
    }
  }
  // Blending keeps each byte apart and makes the alpha byte opaque.
  assert.equal(blend(0x00ff0000, 0x000000ff, 128), 0xff7f007f);
  assert.equal(blend(0x0012ab34, 0x0012ab34, 77), 0xff12ab34);
});

test('drawing only what changed gives the picture a whole drawing gives', () => {
  // Small pictures keep the case quick; the sizes give whole factors, seams
  // in both directions and shrinking.
  const sizes = [[40, 20, 47, 57], [40, 20, 80, 60], [40, 20, 25, 15], [40, 20, 40, 20]];
  let seed = 7;
  const random = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  const colours = [0xff000000, 0xffaa0000, 0xff00aa00, 0xffffff55, 0xff5555ff];
  for (const [sw, sh, dw, dh] of sizes) {
    const picture = new Uint32Array(sw * sh).map(() => colours[random(colours.length)]);
    const scaler = new SharpScaler(sw, sh);
    scaler.resize(dw, dh);
    const shown = new Uint32Array(dw * dh);
    scaler.draw(picture, null, null, true, shown);
    for (let round = 0; round < 30; ++round) {
      // A few runs of pixels change, in one row or in two rows next to each
      // other (which share the output rows between them) at other columns.
      const first = new Int32Array(sh), last = new Int32Array(sh);
      for (let n = random(4); n >= 0; --n) {
        const y0 = random(sh);
        for (let y = y0; y < Math.min(sh, y0 + 1 + random(2)); ++y) {
          const x0 = random(sw), x1 = Math.min(sw, x0 + 1 + random(5));
          for (let x = x0; x < x1; ++x) picture[y * sw + x] = colours[random(colours.length)];
          first[y] = last[y] > first[y] ? Math.min(first[y], x0) : x0;
          last[y] = Math.max(last[y], x1);
        }
      }
      const r = scaler.draw(picture, first, last, false, shown);
      const whole = new Uint32Array(dw * dh);
      const fresh = new SharpScaler(sw, sh);
      fresh.resize(dw, dh);
      fresh.draw(picture, null, null, true, whole);
      const wrong = shown.findIndex((p, i) => p !== whole[i]);
      assert.equal(wrong, -1, `${sw}x${sh} to ${dw}x${dh}, round ${round}: pixel ${wrong % dw},${Math.floor(wrong / dw)} is stale`);
      assert.ok(r && r.x >= 0 && r.y >= 0 && r.x + r.w <= dw && r.y + r.h <= dh, `${sw}x${sh} to ${dw}x${dh}: rectangle ${JSON.stringify(r)}`);
    }
    // Nothing changed: nothing is drawn.
    assert.equal(scaler.draw(picture, new Int32Array(sh), new Int32Array(sh), false, shown), null);
  }
});
