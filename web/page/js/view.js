// The picture on the page: the 640 x 200 screen shown at 4:3 without blur.
// As in the desktop window, the picture is taken up by whole factors with
// nearest neighbour (to the first multiple at or above the size shown, in
// device pixels) and only the last step to the size shown is linear
// (sharp_scale.js). The canvas has the device pixels of its box, so the
// browser shows it one to one and scales nothing itself; and only the pixels
// that depend on a changed screen pixel are computed and put into it.
//
// What this saves: in Chromium without a GPU, a canvas twice or three times
// the screen that the compositor scales down costs several times the CPU of
// one shown one to one (BENCHMARKS.md, "The page's picture").

import { SharpScaler } from './sharp_scale.js';

export const WIDTH = 640;
export const HEIGHT = 200;
// The screenshot: 5 x 12 device pixels per screen pixel, exactly 4:3.
const SHOT_SCALE_X = 5;
const SHOT_SCALE_Y = 12;
// The strips of columns whose changes are scaled apart.
const STRIP = 32;
const STRIPS = WIDTH / STRIP;

export class View {
  constructor(canvas) {
    this.canvas = canvas;
    // Desynchronized: each drawing goes to the compositor as it is, not with
    // the page's next rendering step (in Chromium that is a third less CPU).
    this.context = canvas.getContext('2d', { alpha: false, desynchronized: true });
    // The picture as last shown, and the columns of each strip's rows that changed.
    this.picture = new Uint8ClampedArray(WIDTH * HEIGHT * 4);
    this.picture32 = new Uint32Array(this.picture.buffer);
    this.first = new Int32Array(STRIPS * HEIGHT);
    this.last = new Int32Array(STRIPS * HEIGHT);
    this.stripChanged = new Uint8Array(STRIPS);
    this.scaler = new SharpScaler(WIDTH, HEIGHT);
    this.output = null;
    this.pictures = 0;
    this.firstPictureMs = null;
    // The canvas follows its box in device pixels, as the browser places it
    // (its own count where it gives one that fits the box).
    this.deviceBox = null;
    const observer = new ResizeObserver((entries) => {
      this.deviceBox = entries[entries.length - 1].devicePixelContentBoxSize?.[0] ?? null;
      this.fit();
    });
    try {
      observer.observe(canvas, { box: 'device-pixel-content-box' });
    } catch {
      observer.observe(canvas);
    }
    this.watchRatio();
    this.fit();
  }

  // A new device pixel ratio (a zoom, another screen) fits the canvas again.
  watchRatio() {
    const ratio = globalThis.devicePixelRatio || 1;
    globalThis.matchMedia?.(`(resolution: ${ratio}dppx)`).addEventListener('change', () => {
      this.fit();
      this.watchRatio();
    }, { once: true });
  }

  // The canvas's size from its box: the browser's count of its device
  // pixels, or the box's edges rounded to device pixels.
  fit() {
    const box = this.canvas.getBoundingClientRect();
    const ratio = globalThis.devicePixelRatio || 1;
    const d = this.deviceBox;
    if (d && Math.abs(d.inlineSize - box.width * ratio) <= 1 && Math.abs(d.blockSize - box.height * ratio) <= 1) {
      this.resize(d.inlineSize, d.blockSize);
      return;
    }
    this.resize(Math.round(box.right * ratio) - Math.round(box.left * ratio),
      Math.round(box.bottom * ratio) - Math.round(box.top * ratio));
  }

  // The canvas's own size: w x h pixels (a hidden box keeps the last size).
  resize(w, h) {
    if (w <= 0 || h <= 0) return;
    if (this.canvas.width !== w || this.canvas.height !== h || !this.output) {
      this.canvas.width = w;
      this.canvas.height = h;
      this.output = new ImageData(w, h);
      this.output32 = new Uint32Array(this.output.data.buffer);
      this.scaler.resize(w, h);
      this.draw(true);
    }
  }

  // A new picture: 640 x 200 RGBA bytes, of which rows firstRow to
  // lastRow - 1 may have changed (the others are as last shown). Only what
  // changed is scaled and drawn, as in the desktop window; and since a race
  // frame changes a few columns at each obstacle's edges across most rows,
  // the columns are taken in strips, each strip with its own changed span per
  // row, so that the columns between the edges are left alone.
  show(rgba, firstRow = 0, lastRow = HEIGHT) {
    const first = Math.max(0, Math.min(HEIGHT, firstRow | 0));
    const last = Math.max(first, Math.min(HEIGHT, lastRow | 0));
    const source = rgba.byteOffset % 4 === 0
      ? new Uint32Array(rgba.buffer, rgba.byteOffset, WIDTH * HEIGHT)
      : new Uint32Array(Uint8Array.from(rgba.subarray(0, WIDTH * HEIGHT * 4)).buffer);
    const kept = this.picture32;
    this.first.fill(0);
    this.last.fill(0);
    this.stripChanged.fill(0);
    for (let y = first; y < last; ++y) {
      const row = y * WIDTH;
      for (let s = 0; s < STRIPS; ++s) {
        const end = row + (s + 1) * STRIP;
        let x0 = row + s * STRIP;
        while (x0 < end && source[x0] === kept[x0]) ++x0;
        if (x0 === end) continue;
        let x1 = end;
        while (source[x1 - 1] === kept[x1 - 1]) --x1;
        kept.set(source.subarray(x0, x1), x0);
        this.first[s * HEIGHT + y] = x0 - row;
        this.last[s * HEIGHT + y] = x1 - row;
        this.stripChanged[s] = 1;
      }
    }
    if (this.firstPictureMs === null) {
      this.firstPictureMs = performance.now();
      performance.mark('marevol-first-picture');
    }
    this.pictures += 1;
    this.draw(false);
  }

  // Scales what changed (everything when `all`) into the canvas: one
  // rectangle put for each strip that changed.
  draw(all) {
    if (!this.output) return;
    for (let s = 0; s < (all ? 1 : STRIPS); ++s) {
      if (!all && !this.stripChanged[s]) continue;
      const r = this.scaler.draw(this.picture32, this.first.subarray(s * HEIGHT, (s + 1) * HEIGHT),
        this.last.subarray(s * HEIGHT, (s + 1) * HEIGHT), all, this.output32);
      if (r) this.context.putImageData(this.output, 0, 0, r.x, r.y, r.w, r.h);
    }
  }

  // A PNG of the picture as seen (3200 x 2400, exactly 4:3).
  screenshot() {
    const source = document.createElement('canvas');
    source.width = WIDTH;
    source.height = HEIGHT;
    source.getContext('2d', { alpha: false }).putImageData(new ImageData(this.picture.slice(), WIDTH, HEIGHT), 0, 0);
    const shot = document.createElement('canvas');
    shot.width = WIDTH * SHOT_SCALE_X;
    shot.height = HEIGHT * SHOT_SCALE_Y;
    const c = shot.getContext('2d', { alpha: false });
    c.imageSmoothingEnabled = false;
    c.drawImage(source, 0, 0, shot.width, shot.height);
    return new Promise((resolve, reject) =>
      shot.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('no PNG'))), 'image/png'));
  }
}
