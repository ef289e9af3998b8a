// The page played as a person plays it, in headless Chromium: the pace, the
// keys, the end, the recording, course files, the screenshot, the picture's
// shape, touch controls.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import {
  downloaded, downloadsOf, firstDifference, framesOf, nextHeading, openPage, REPO, runNative, sailClear, shareLinkOf,
  keepInMidWater, siteAndBrowser, sleep, status, traceOf, waitForEnd, waitForFrame, waitInPage,
} from './support.mjs';

const COURSE = path.join(REPO, 'tests/programs/data/window_course.dat');
// One long course with a single rock in its far top corner.
const OPEN_WATER = '3000,0,3001,1,9\r\n-1\r\n';

const env = siteAndBrowser();

const trace = traceOf;
const frames = framesOf;
const loads = async (page) => (await trace(page)).split('\n').filter((l) => l.startsWith('{"event":"load"'));

test('live play: the pace, arrows steer, Esc ends, the recording replays natively', async () => {
  const page = await openPage(env.browser);
  const downloads = await downloadsOf(page);
  await page.goto(`${env.site.url}?trace=1`);
  await waitInPage(page, () => performance.getEntriesByName('marevol-first-picture').length > 0, null,
    { what: 'the first picture' });
  await page.keyboard.press('Shift'); // ends the title
  await waitForFrame(page, 3);

  // The default pace: 18.2 frames per second, measured by the page's clock.
  const [f0, t0] = await page.evaluate(() => [window.marevol.status().frame, performance.now()]);
  await sleep(3000);
  const [f1, t1] = await page.evaluate(() => [window.marevol.status().frame, performance.now()]);
  const rate = ((f1 - f0) * 1000) / (t1 - t0);
  const ends = (await frames(page)).filter((f) => f.frame > f0 && f.frame <= f1).map((f) => f.end);
  assert.ok(ends.every((e) => e === 'next'), `the race did not run on: ${[...new Set(ends)]}`);
  assert.ok(rate > 16.5 && rate < 18.6, `${rate.toFixed(2)} frames/s`);

  const start = (await frames(page)).at(-1).heading;
  await page.keyboard.press('ArrowRight');
  const right = await nextHeading(page, start);
  assert.equal(right.heading, (start + 1) % 8, 'right turns clockwise by one step');
  await page.keyboard.press('ArrowLeft');
  const left = await nextHeading(page, right.heading);
  assert.equal(left.heading, start, 'left turns back');

  await page.keyboard.press('Escape');
  const end = await waitForEnd(page, 20000);
  assert.equal(end.exitStatus, 0);
  assert.equal((await frames(page)).at(-1).end, 'esc');

  await page.click('#download-recording');
  const recording = await downloaded(downloads, /^marevol-\d{8}-\d{6}\.script$/);
  const native = runNative(['--replay', recording]);
  const pageTrace = await trace(page);
  assert.ok(pageTrace === native.trace, `the recording replays differently: ${firstDifference(pageTrace, native.trace)}`);

  // The same recording cut short, watched through the picker: played as far
  // as it goes, as the native --partial plays it.
  const lines = fs.readFileSync(recording, 'utf8').trimEnd().split('\n');
  const cut = path.join(downloads, 'cut.script');
  fs.writeFileSync(cut, `${lines.slice(0, Math.ceil(lines.length * 0.6)).join('\n')}\n`);
  const partial = runNative(['--replay', cut, '--partial']);
  await (await page.$('#replay-file')).uploadFile(cut);
  await waitInPage(page, () => !window.marevol.status().ended, null, { what: 'the replay' });
  assert.equal((await waitForEnd(page, 60000)).exitStatus, 0);
  const watched = await trace(page);
  assert.ok(watched === partial.trace, `the cut recording plays differently: ${firstDifference(watched, partial.trace)}`);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a course file opened with the picker: "Play it now", and F10 with its name', async () => {
  const nativeLoad = runNative(['--frames', '1'], { course: COURSE }).trace.split('\n')
    .find((l) => l.startsWith('{"event":"load"'));
  const defaultLoad = runNative(['--frames', '1']).trace.split('\n').find((l) => l.startsWith('{"event":"load"'));
  assert.notEqual(nativeLoad, defaultLoad, 'the test course must differ from the default one');

  const page = await openPage(env.browser);
  await page.goto(`${env.site.url}?trace=1`);
  await waitInPage(page, () => window.marevol.status().frame === 0 && window.marevol.colours().some((c) => c !== 0),
    null, { what: 'the title' });
  await (await page.$('#course-file')).uploadFile(COURSE);
  await waitInPage(page, () => !document.querySelector('#play-course').disabled, null, { what: 'the picked file' });
  await page.click('#play-course');
  await page.keyboard.press('Shift');
  await waitForFrame(page, 1);
  assert.deepEqual(await loads(page), [nativeLoad]);

  // F10 at the title, then the file's name, plays it too.
  await page.keyboard.press('Escape');
  await waitForEnd(page, 20000);
  await page.click('#restart');
  await waitInPage(page, () => !window.marevol.status().ended, null, { what: 'a new session' });
  await sleep(300);
  await page.keyboard.press('F10');
  await sleep(300);
  await page.keyboard.type(path.basename(COURSE));
  await page.keyboard.press('Enter');
  await waitForFrame(page, 1);
  assert.deepEqual(await loads(page), [nativeLoad]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the screenshot is the picture at 3200 x 2400, pixel for pixel', async () => {
  const page = await openPage(env.browser);
  const downloads = await downloadsOf(page);
  await page.goto(`${env.site.url}?replay=replays/course-1.script&fps=0&frames=40`);
  await waitForEnd(page, 60000);
  await page.click('#screenshot');
  const file = await downloaded(downloads, /^marevol-\d{8}-\d{6}\.png$/);
  const png = fs.readFileSync(file);
  assert.equal(png.readUInt32BE(16), 3200);
  assert.equal(png.readUInt32BE(20), 2400);
  // Every screen pixel is a 5 x 12 block of one colour, and one colour number
  // always gives the same colour.
  const verdict = await page.evaluate(async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const c = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    c.drawImage(bitmap, 0, 0);
    const rgba = c.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const colours = window.marevol.colours();
    const byNumber = new Map();
    for (let y = 0; y < 200; ++y) {
      for (let x = 0; x < 640; ++x) {
        const at = (px, py) => { const i = (py * 3200 + px) * 4; return (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]; };
        const v = at(x * 5, y * 12);
        if (at(x * 5 + 4, y * 12 + 11) !== v) return `pixel ${x},${y} is not one block`;
        const n = colours[y * 640 + x];
        if (!byNumber.has(n)) byNumber.set(n, v);
        else if (byNumber.get(n) !== v) return `colour ${n} shows as two colours (pixel ${x},${y})`;
      }
    }
    return byNumber.size > 1 ? 'ok' : 'a picture of one colour';
  }, png.toString('base64'));
  assert.equal(verdict, 'ok');
  assert.deepEqual(page.errors, []);
  await page.close();
});

// What the canvas shows, against the screen's colour numbers: each output
// pixel that the scaling takes from one screen pixel alone has that pixel's
// colour (one colour number, one colour), and a pixel on a seam lies between
// the colours it is blended from. Returns 'ok' or what is wrong.
function shownPicture() {
  return import('./js/sharp_scale.js').then(({ scaleTaps }) => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const colours = window.marevol.colours();
    const tx = scaleTaps(640, c.width), ty = scaleTaps(200, c.height);
    const at = (x, y) => { const i = (y * c.width + x) * 4; return [d[i], d[i + 1], d[i + 2]]; };
    const byNumber = new Map();
    for (let y = 0; y < c.height; ++y) {
      for (let x = 0; x < c.width; ++x) {
        if (tx.weightB[x] || ty.weightB[y]) continue;
        const n = colours[ty.a[y] * 640 + tx.a[x]], p = at(x, y).join();
        if (!byNumber.has(n)) byNumber.set(n, p);
        else if (byNumber.get(n) !== p) return `pixel ${x},${y} shows colour ${n} as ${p}, elsewhere as ${byNumber.get(n)}`;
      }
    }
    for (let y = 0; y < c.height; ++y) {
      for (let x = 0; x < c.width; ++x) {
        if (!tx.weightB[x] && !ty.weightB[y]) continue;
        const from = [[tx.a[x], ty.a[y]], [tx.b[x], ty.a[y]], [tx.a[x], ty.b[y]], [tx.b[x], ty.b[y]]]
          .map(([sx, sy]) => byNumber.get(colours[sy * 640 + sx])?.split(',').map(Number));
        if (from.some((f) => !f)) continue;
        const p = at(x, y);
        for (let k = 0; k < 3; ++k) {
          if (p[k] < Math.min(...from.map((f) => f[k])) - 1 || p[k] > Math.max(...from.map((f) => f[k])) + 1)
            return `pixel ${x},${y} (${p}) is not blended from its screen pixels`;
        }
      }
    }
    return byNumber.size > 1 ? 'ok' : 'a picture of one colour';
  });
}

test('the picture: 4:3, the width available, whole-factor pixels; keys do not scroll the page', async () => {
  const page = await openPage(env.browser, { width: 900, height: 500 });
  // A short race unpaced: the picture then is drawn again and again in parts.
  await page.goto(`${env.site.url}?mute=1&replay=replays/course-1.script&fps=0&frames=120`);
  await waitForEnd(page, 60000);
  for (const [width, ratio] of [[900, 1], [1500, 1], [500, 1], [1366, 1], [1000, 1.25], [420, 2]]) {
    await page.setViewport({ width, height: width > 1000 ? 1300 : width === 1366 ? 768 : 500, deviceScaleFactor: ratio });
    await sleep(300);
    const box = await page.evaluate(() => {
      const c = document.getElementById('screen');
      const r = c.getBoundingClientRect();
      return { w: r.width, h: r.height, cw: c.width, ch: c.height, ratio: devicePixelRatio };
    });
    assert.ok(Math.abs(box.w / box.h - 4 / 3) < 0.01, `shape ${box.w} x ${box.h}`);
    // The canvas has the device pixels of its box: the browser scales nothing.
    assert.ok(Math.abs(box.cw - box.w * box.ratio) <= 1 && Math.abs(box.ch - box.h * box.ratio) <= 1,
      `canvas ${box.cw} x ${box.ch} for ${box.w} x ${box.h} at ${box.ratio}`);
    // Smaller than the screen, every output pixel is blended: there are no blocks to check.
    if (box.cw >= 640 && box.ch >= 200) assert.equal(await page.evaluate(shownPicture), 'ok', `at ${width} x ${ratio}`);
  }
  await page.setViewport({ width: 900, height: 500 });
  await page.goto(`${env.site.url}?mute=1`);
  await waitInPage(page, () => window.marevol.colours().some((c) => c !== 0), null, { what: 'the title' });
  await page.click('#stage');
  const before = await page.evaluate(() => window.scrollY);
  for (const k of ['ArrowDown', 'Space', 'PageDown', 'ArrowDown']) await page.keyboard.press(k);
  await sleep(200);
  assert.equal(await page.evaluate(() => window.scrollY), before);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'stage');
  assert.equal(await page.evaluate(() => document.getElementById('mute').getAttribute('aria-pressed')), 'true');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('touch controls: the title, steering, the motor', async () => {
  const page = await openPage(env.browser, { width: 420, height: 860, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
  await page.goto(`${env.site.url}?trace=1&mute=1`);
  await waitInPage(page, () => !document.getElementById('touch').hidden && window.marevol.colours().some((c) => c !== 0),
    null, { what: 'the touch controls' });
  await page.tap('[data-key="any"]');
  await waitForFrame(page, 2);
  const start = (await frames(page)).at(-1).heading;
  await page.tap('[data-key="right"]');
  assert.equal((await nextHeading(page, start)).heading, (start + 1) % 8);
  await page.tap('[data-key="space"]');
  await waitInPage(page, () => window.marevol.trace().trimEnd().split('\n').filter((l) => l.startsWith('{"frame"'))
    .some((l) => JSON.parse(l).motorOn === 1), null, { what: 'the motor' });
  await page.tap('[data-key="esc"]');
  assert.equal((await waitForEnd(page, 20000)).exitStatus, 0);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('fps= sets the base rate and delay= (the command-line number) slows every frame', async () => {
  // 2500 busy-wait passes add 50 ms to a frame: 1 / (1/18.2 s + 50 ms).
  const cases = [['fps=40', 40], ['delay=2500', 1 / (65536 / 1193180 + 0.05)], ['fps=30&delay=%20%201%205%200%200', 1 / (1 / 30 + 0.03)]];
  for (const [query, expected] of cases) {
    const page = await openPage(env.browser);
    // A long course with nothing in the boat's way, sailed clear of the
    // wind's drift: no crash stops the race while it is timed.
    await page.goto(env.site.url);
    await waitInPage(page, () => window.marevol.colours().some((c) => c !== 0), null, { what: 'the page' });
    const [base, fragment] = (await shareLinkOf(page, OPEN_WATER)).split('#');
    await page.goto(`${base}?mute=1&trace=1&${query}#${fragment}`);
    await waitInPage(page, () => window.marevol.colours().some((c) => c !== 0), null, { what: 'the title' });
    await page.keyboard.press('Shift');
    await waitForFrame(page, 3);
    await sailClear(page);
    const stop = keepInMidWater(page);
    let f0, t0, f1, t1;
    try {
      [f0, t0] = await page.evaluate(() => [window.marevol.status().frame, performance.now()]);
      await sleep(2500);
      [f1, t1] = await page.evaluate(() => [window.marevol.status().frame, performance.now()]);
    } finally {
      await stop();
    }
    const rate = ((f1 - f0) * 1000) / (t1 - t0);
    const ends = (await frames(page)).filter((f) => f.frame > f0 && f.frame <= f1).map((f) => f.end);
    assert.ok(ends.length && ends.every((e) => e === 'next'), `${query}: the race did not run on`);
    assert.ok(rate > expected * 0.85 && rate < expected * 1.03, `${query}: ${rate.toFixed(2)} frames/s, not ${expected.toFixed(2)}`);
    assert.deepEqual(page.errors, []);
    await page.close();
  }
});

test('a held touch button repeats like a held key and is let go when the window goes to the background', async () => {
  const page = await openPage(env.browser, { width: 420, height: 860, hasTouch: true, isMobile: true });
  await page.goto(`${env.site.url}?trace=1&mute=1`);
  await waitInPage(page, () => !document.getElementById('touch').hidden && window.marevol.colours().some((c) => c !== 0),
    null, { what: 'the touch controls' });
  await page.tap('[data-key="any"]');
  await waitForFrame(page, 2);
  const headings = async () => new Set((await frames(page)).map((f) => f.heading)).size;
  const box = await (await page.$('[data-key="right"]')).boundingBox();
  await page.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
  await sleep(1200); // past the repeat delay: several turns
  assert.ok(await headings() >= 3, 'a held button repeats');
  // The window goes to the background (the race pauses) and comes back.
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  await sleep(200);
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  const frame = (await status(page)).frame;
  const heading = (await frames(page)).at(-1).heading;
  await sleep(1000);
  const later = (await frames(page)).filter((f) => f.frame > frame + 2);
  assert.ok(later.length > 10, 'the race runs on');
  assert.ok(later.every((f) => f.heading === heading), 'no more turns once the page lost focus');
  await page.touchscreen.touchEnd();
  assert.deepEqual(page.errors, []);
  await page.close();
});
