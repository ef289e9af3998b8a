// What showing a changing 640 x 200 picture costs the browser by itself, with
// no game on the page: bare pages that each show a synthetic race picture (the
// water, rectangles that scroll by, a moving boat, a panel line) 18 times a
// second in a box of 757 x 568 (the picture's box on the page at 1366 x 768),
// each by another way of drawing. The CPU of all the browser's processes (and
// of each kind of process) is counted as page_figures.mjs counts it, the ways
// taken in turns so that the machine's load falls on all alike.
//
//   node web/bench/canvas_floor.mjs [SECONDS] [ROUNDS] [WAY ...]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchBrowser, openPage, REPO, serveSite, sleep } from '../test/support.mjs';
import { median, treeCpuByKind } from './process_cpu.mjs';

// The picture: rows of water, rectangles scrolling left by 2 pixels a frame,
// the boat drifting, a panel row whose digits change. Every row changes in most
// frames, as in a race.
const SCENE = `
const W = 640, H = 200;
const rgba = new Uint8ClampedArray(W * H * 4);
const blocks = [];
for (let i = 0; i < 14; ++i) blocks.push({ x: (i * 97) % 700, y: 8 + ((i * 53) % 150), w: 20 + ((i * 37) % 60), h: 8 + ((i * 29) % 30), c: 1 + (i % 6) });
const palette = [[0,0,170],[170,0,0],[0,170,0],[170,85,0],[255,255,85],[85,85,85],[255,255,255],[255,85,85]];
function put(x, y, c) { const i = (y * W + x) * 4; rgba[i] = c[0]; rgba[i + 1] = c[1]; rgba[i + 2] = c[2]; rgba[i + 3] = 255; }
function scene(t) {
  for (let y = 0; y < H; ++y) for (let x = 0; x < W; ++x) put(x, y, y >= 184 ? palette[5] : palette[0]);
  for (const b of blocks) {
    const x0 = ((b.x - 2 * t) % 740 + 740) % 740 - 60;
    for (let y = b.y; y < b.y + b.h; ++y) for (let x = Math.max(0, x0); x < Math.min(W, x0 + b.w); ++x) put(x, y, palette[b.c]);
  }
  const bx = 300 + Math.round(20 * Math.sin(t / 30)), by = 90 + (t % 7);
  for (let y = by; y < by + 12; ++y) for (let x = bx; x < bx + 8; ++x) put(x, y, palette[6]);
  const digits = String(t).padStart(6, '0');
  for (let d = 0; d < 6; ++d) for (let y = 188; y < 196; ++y) for (let x = 0; x < 6; ++x)
    if ((digits.charCodeAt(d) * (x + 1) * (y + 3)) % 3 === 0) put(8 + d * 8 + x, y, palette[4]);
}
`;

// Runs draw(frame) 18 times a second, each frame its own task, as the game does.
const PACE = `
let frame = 0;
function tick() { draw(frame++); setTimeout(tick, 55); }
`;

const BOX = 'width: 757px; height: 568px; display: block; background: #000;';

const page = (body, script) => `<!doctype html><html><head><meta charset="utf-8"><style>
body { margin: 0; background: #101418; } canvas { ${BOX} } .pixelated { image-rendering: pixelated; }
</style></head><body>${body}<script>${script}</script></body></html>`;

// Each way: the page's body and script.
const WAYS = {
  // Nothing changes: the picture is drawn once.
  still: page('<canvas id="c" width="640" height="200" class="pixelated"></canvas>', `${SCENE}
    const g = document.getElementById('c').getContext('2d', { alpha: false });
    scene(0); g.putImageData(new ImageData(rgba, W, H), 0, 0);`),
  // As the page draws now: the picture put into a 640 x 200 canvas, drawn up
  // by whole factors (2 x 3) into a 1280 x 600 canvas the browser scales down.
  'whole-factor-2d': page('<canvas id="c" width="1280" height="600"></canvas>', `${SCENE}${PACE}
    const g = document.getElementById('c').getContext('2d', { alpha: false });
    const src = document.createElement('canvas'); src.width = W; src.height = H;
    const s = src.getContext('2d', { alpha: false });
    function draw(t) { scene(t); s.putImageData(new ImageData(rgba, W, H), 0, 0);
      g.imageSmoothingEnabled = false; g.drawImage(src, 0, 0, W, H, 0, 0, 1280, 600); }
    tick();`),
  // The 640 x 200 canvas itself, scaled by the compositor without blur.
  'css-2d': page('<canvas id="c" width="640" height="200" class="pixelated"></canvas>', `${SCENE}${PACE}
    const g = document.getElementById('c').getContext('2d', { alpha: false });
    function draw(t) { scene(t); g.putImageData(new ImageData(rgba, W, H), 0, 0); }
    tick();`),
  // The same with the context asked for low latency.
  'css-2d-desynchronized': page('<canvas id="c" width="640" height="200" class="pixelated"></canvas>', `${SCENE}${PACE}
    const g = document.getElementById('c').getContext('2d', { alpha: false, desynchronized: true });
    function draw(t) { scene(t); g.putImageData(new ImageData(rgba, W, H), 0, 0); }
    tick();`),
  // A bitmap handed over whole each frame.
  'css-bitmaprenderer': page('<canvas id="c" width="640" height="200" class="pixelated"></canvas>', `${SCENE}${PACE}
    const g = document.getElementById('c').getContext('bitmaprenderer');
    let busy = false;
    async function draw(t) { scene(t); if (busy) return; busy = true;
      g.transferFromImageBitmap(await createImageBitmap(new ImageData(rgba.slice(), W, H))); busy = false; }
    tick();`),
  // The canvas handed to the page's own thread as an OffscreenCanvas: its
  // frames go to the compositor without the page's lifecycle.
  'css-offscreen': page('<canvas id="c" width="640" height="200" class="pixelated"></canvas>', `${SCENE}${PACE}
    const off = document.getElementById('c').transferControlToOffscreen();
    const g = off.getContext('2d', { alpha: false });
    function draw(t) { scene(t); g.putImageData(new ImageData(rgba, W, H), 0, 0); }
    tick();`),
  'whole-factor-offscreen': page('<canvas id="c" width="1280" height="600"></canvas>', `${SCENE}${PACE}
    const off = document.getElementById('c').transferControlToOffscreen();
    const g = off.getContext('2d', { alpha: false });
    const src = new OffscreenCanvas(W, H);
    const s = src.getContext('2d', { alpha: false });
    function draw(t) { scene(t); s.putImageData(new ImageData(rgba, W, H), 0, 0);
      g.imageSmoothingEnabled = false; g.drawImage(src, 0, 0, W, H, 0, 0, 1280, 600); }
    tick();`),
  // WebGL: the picture as a 640 x 200 texture, sampled nearest into a
  // canvas of the box's size.
  'webgl-box': page('<canvas id="c" width="757" height="568"></canvas>', `${SCENE}${PACE}
    const gl = document.getElementById('c').getContext('webgl', { alpha: false, antialias: false });
    if (!gl) { document.title = 'no webgl'; } else {
    const sh = (type, src) => { const s = gl.createShader(type); gl.shaderSource(s, src); gl.compileShader(s); return s; };
    const p = gl.createProgram();
    gl.attachShader(p, sh(gl.VERTEX_SHADER, 'attribute vec2 a; varying vec2 v; void main(){ v = vec2(a.x * 0.5 + 0.5, 0.5 - a.y * 0.5); gl_Position = vec4(a, 0, 1); }'));
    gl.attachShader(p, sh(gl.FRAGMENT_SHADER, 'precision mediump float; varying vec2 v; uniform sampler2D t; void main(){ gl_FragColor = texture2D(t, v); }'));
    gl.linkProgram(p); gl.useProgram(p);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1,-1, 1,-1, -1,1, 1,1]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    for (const [k, v] of [[gl.TEXTURE_MIN_FILTER, gl.NEAREST], [gl.TEXTURE_MAG_FILTER, gl.NEAREST], [gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE], [gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE]]) gl.texParameteri(gl.TEXTURE_2D, k, v);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, W, H, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    window.draw = (t) => { scene(t); gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, W, H, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(rgba.buffer)); gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4); };
    tick(); }`),
  // The picture's own making alone: nothing is drawn.
  'scene-only': page('<canvas id="c" width="640" height="200" class="pixelated"></canvas>', `${SCENE}${PACE}
    const g = document.getElementById('c').getContext('2d', { alpha: false });
    scene(0); g.putImageData(new ImageData(rgba, W, H), 0, 0);
    function draw(t) { scene(t); new ImageData(rgba, W, H); }
    tick();`),
  'whole-factor-2d-desynchronized': page('<canvas id="c" width="1280" height="600"></canvas>', `${SCENE}${PACE}
    const g = document.getElementById('c').getContext('2d', { alpha: false, desynchronized: true });
    const src = document.createElement('canvas'); src.width = W; src.height = H;
    const s = src.getContext('2d', { alpha: false });
    function draw(t) { scene(t); s.putImageData(new ImageData(rgba, W, H), 0, 0);
      g.imageSmoothingEnabled = false; g.drawImage(src, 0, 0, W, H, 0, 0, 1280, 600); }
    tick();`),
  'whole-factor-offscreen-desynchronized': page('<canvas id="c" width="1280" height="600"></canvas>', `${SCENE}${PACE}
    const off = document.getElementById('c').transferControlToOffscreen();
    const g = off.getContext('2d', { alpha: false, desynchronized: true });
    const src = new OffscreenCanvas(W, H);
    const s = src.getContext('2d', { alpha: false });
    function draw(t) { scene(t); s.putImageData(new ImageData(rgba, W, H), 0, 0);
      g.imageSmoothingEnabled = false; g.drawImage(src, 0, 0, W, H, 0, 0, 1280, 600); }
    tick();`),
  // The box's own size: drawn up by whole factors, then down smoothly by the
  // page itself, so the compositor copies it one to one.
  'box-2d': page('<canvas id="c" width="757" height="568"></canvas>', `${SCENE}${PACE}
    const g = document.getElementById('c').getContext('2d', { alpha: false });
    const src = document.createElement('canvas'); src.width = W; src.height = H;
    const s = src.getContext('2d', { alpha: false });
    const up = document.createElement('canvas'); up.width = 1280; up.height = 600;
    const u = up.getContext('2d', { alpha: false });
    function draw(t) { scene(t); s.putImageData(new ImageData(rgba, W, H), 0, 0);
      u.imageSmoothingEnabled = false; u.drawImage(src, 0, 0, W, H, 0, 0, 1280, 600);
      g.imageSmoothingEnabled = true; g.imageSmoothingQuality = 'low'; g.drawImage(up, 0, 0, 1280, 600, 0, 0, 757, 568); }
    tick();`),
  'box-2d-desynchronized': page('<canvas id="c" width="757" height="568"></canvas>', `${SCENE}${PACE}
    const g = document.getElementById('c').getContext('2d', { alpha: false, desynchronized: true });
    const src = document.createElement('canvas'); src.width = W; src.height = H;
    const s = src.getContext('2d', { alpha: false });
    const up = document.createElement('canvas'); up.width = 1280; up.height = 600;
    const u = up.getContext('2d', { alpha: false });
    function draw(t) { scene(t); s.putImageData(new ImageData(rgba, W, H), 0, 0);
      u.imageSmoothingEnabled = false; u.drawImage(src, 0, 0, W, H, 0, 0, 1280, 600);
      g.imageSmoothingEnabled = true; g.imageSmoothingQuality = 'low'; g.drawImage(up, 0, 0, 1280, 600, 0, 0, 757, 568); }
    tick();`),
  // The page's own drawing (view.js): the canvas at its box's device pixels,
  // desynchronized, only the pixels that depend on changed ones scaled and put.
  'page-view': page('<canvas id="c" width="640" height="200"></canvas>', '').replace('<script></script>',
    `<script type="module">import { View } from './js/view.js';${SCENE}${PACE}
    const view = new View(document.getElementById('c'));
    const bytes = new Uint8Array(rgba.buffer);
    function draw(t) { scene(t); view.show(bytes, 0, H); }
    tick();</script>`),
  // The damage's share: the same whole-factor canvas, but only a 64 x 16
  // corner of the picture changes each frame.
  'whole-factor-2d-small-change': page('<canvas id="c" width="1280" height="600"></canvas>', `${SCENE}${PACE}
    const g = document.getElementById('c').getContext('2d', { alpha: false });
    const src = document.createElement('canvas'); src.width = W; src.height = H;
    const s = src.getContext('2d', { alpha: false });
    scene(0); s.putImageData(new ImageData(rgba, W, H), 0, 0); g.drawImage(src, 0, 0, W, H, 0, 0, 1280, 600);
    function draw(t) { scene(t); s.putImageData(new ImageData(rgba, W, H), 0, 0, 0, 184, 64, 16);
      g.imageSmoothingEnabled = false; g.drawImage(src, 0, 184, 64, 16, 0, 552, 128, 48); }
    tick();`),
};

const [seconds = 10, rounds = 3, ...only] = process.argv.slice(2);
const chosen = only.length > 0 ? only : Object.keys(WAYS);
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'marevol-canvas-floor-'));
for (const name of chosen) fs.writeFileSync(path.join(root, `${name}.html`), WAYS[name]);
fs.mkdirSync(path.join(root, 'js'));
for (const file of ['view.js', 'sharp_scale.js']) fs.copyFileSync(path.join(REPO, 'web/page/js', file), path.join(root, 'js', file));
const site = await serveSite(root);
const browser = await launchBrowser(process.env.MAREVOL_CHROMIUM_ARGS ? process.env.MAREVOL_CHROMIUM_ARGS.split(' ') : []);
const pid = browser.process().pid;

async function measure(name) {
  const p = await openPage(browser, { width: 1366, height: 768 });
  await p.goto(`${site.url}${name}.html`);
  await sleep(2000);
  const [c0, t0] = [treeCpuByKind(pid), performance.now()];
  await sleep(Number(seconds) * 1000);
  const [c1, t1] = [treeCpuByKind(pid), performance.now()];
  const title = await p.title();
  await p.close();
  const share = {};
  for (const k of Object.keys(c1)) share[k] = (100 * (c1[k] - (c0[k] ?? 0)) * 1000) / (t1 - t0);
  return { share, title };
}

const results = new Map(chosen.map((n) => [n, []]));
for (let r = 0; r < Number(rounds); ++r) for (const name of chosen) results.get(name).push(await measure(name));
for (const [name, runs] of results) {
  const totals = runs.map((x) => x.share.all);
  const kinds = Object.keys(runs[0].share).filter((k) => k !== 'all');
  const parts = kinds.map((k) => `${k} ${median(runs.map((x) => x.share[k] ?? 0)).toFixed(1)}`).join(', ');
  console.log(`${name}: ${median(totals).toFixed(1)} % of one core (median; ${totals.map((x) => x.toFixed(1)).join(', ')}; ${parts})` +
    `${runs[0].title ? ` [${runs[0].title}]` : ''}`);
}
await browser.close();
await site.close();
fs.rmSync(root, { recursive: true, force: true });
