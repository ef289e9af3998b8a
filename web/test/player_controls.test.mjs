// The page around the game as players expect it, in headless Chromium: the
// pause, the page's own controls by keyboard, the layout of a laptop's
// window, what the page remembers, and a game controller.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';
import {
  framesIn, framesOf, nextHeading, openPage, REPO, siteAndBrowser, sleep, startRace, status, waitForEnd,
  waitForFrame, waitForPicture, waitInPage,
} from './support.mjs';

const env = siteAndBrowser();
const COURSE = path.join(REPO, 'tests/programs/data/window_course.dat');

const pausedText = (page) => page.evaluate(() => {
  const p = document.getElementById('paused');
  return p && !p.hidden ? p.textContent : '';
});

// Each way of pausing: how it starts, how it ends, what the page says.
const PAUSES = [
  {
    name: 'the tab hidden behind another one',
    pause: async (page) => {
      await page.cdp.send('Emulation.setFocusEmulationEnabled', { enabled: false });
      page.other = await page.browserContext().newPage();
      await page.other.bringToFront();
    },
    resume: async (page) => {
      await page.bringToFront();
      await page.other.close();
      await page.cdp.send('Emulation.setFocusEmulationEnabled', { enabled: true });
    },
    says: /page is hidden/,
  },
  {
    name: 'the window in the background',
    pause: (page) => page.evaluate(() => window.dispatchEvent(new Event('blur'))),
    resume: (page) => page.evaluate(() => window.dispatchEvent(new Event('focus'))),
    says: /background/,
  },
  {
    name: 'the Pause key',
    pause: (page) => page.keyboard.press('Pause'),
    // The key that ends the pause is taken by it: the boat does not turn.
    resume: (page) => page.keyboard.press('ArrowRight'),
    says: /Pause key/,
    keyTaken: true,
  },
  {
    name: 'the course editor shown',
    pause: (page) => page.click('#tab-editor'),
    resume: (page) => page.click('#tab-player'),
    says: /course editor/,
  },
];

test('the race pauses and goes on, and the page says so outside the picture', async (t) => {
  for (const c of PAUSES) {
    await t.test(c.name, async () => {
      const page = await openPage(env.browser, { width: 1366, height: 768 });
      await startRace(page, env.site);
      const heading = (await framesOf(page)).at(-1).heading;
      await c.pause(page);
      await sleep(300);
      assert.equal(await framesIn(page, 1500), 0, 'no frame runs while paused');
      assert.match(await pausedText(page), c.says);
      const inPicture = await page.evaluate(() => document.getElementById('stage').contains(document.getElementById('paused')));
      assert.equal(inPicture, false, 'the pause is said outside the picture');
      await c.resume(page);
      await page.focus('#stage');
      assert.ok(await framesIn(page, 1500) > 10, 'the race goes on');
      assert.equal(await pausedText(page), '');
      if (c.keyTaken) assert.equal((await framesOf(page)).at(-1).heading, heading, 'the key that ended the pause was taken by it');
      assert.deepEqual(page.errors.filter((e) => !/editor/.test(e)), []);
      await page.close();
    });
  }
});

test('a timed wait stands still while paused: the title waits its 20 seconds of play', async () => {
  const page = await openPage(env.browser);
  await page.goto(`${env.site.url}?mute=1&trace=1`);
  await waitForPicture(page);
  await page.keyboard.press('Pause');
  await sleep(21000);
  assert.equal((await status(page)).frame, 0, 'the title is still shown');
  await page.keyboard.press('ArrowUp'); // taken by the pause
  await sleep(1000);
  assert.equal((await status(page)).frame, 0, 'the title waits on after the pause');
  await page.close();
});

test('the game takes keys only while it has the focus; Space and Enter press the focused button', async (t) => {
  const cases = [
    // [button, key, what pressing it does (checked in the page)]
    ['#mute', 'Enter', () => document.getElementById('mute').getAttribute('aria-pressed') === 'false'],
    ['#mute', 'Space', () => document.getElementById('mute').getAttribute('aria-pressed') === 'false'],
    ['#restart', 'Space', () => window.marevol.status().frame < 2],
    ['#restart', 'Enter', () => window.marevol.status().frame < 2],
    ['#tab-editor', 'Enter', () => !document.getElementById('editor').hidden],
  ];
  for (const [button, key, done] of cases) {
    await t.test(`${key} on ${button}`, async () => {
      const page = await openPage(env.browser, { width: 1366, height: 768 });
      await startRace(page, env.site);
      await waitForFrame(page, 5);
      await page.focus(button);
      await page.keyboard.press(key);
      await waitInPage(page, done, null, { timeoutMs: 5000, what: `${key} to press ${button}` });
      if (button !== '#restart') {
        const frames = await framesOf(page);
        assert.ok(frames.every((f) => f.motorOn !== 1), `${key} did not reach the game as the motor key`);
      }
      await page.close();
    });
  }
  await t.test('arrows on a focused button do not steer', async () => {
    const page = await openPage(env.browser);
    await startRace(page, env.site);
    const heading = (await framesOf(page)).at(-1).heading;
    await page.focus('#screenshot');
    for (let i = 0; i < 3; ++i) await page.keyboard.press('ArrowRight');
    await sleep(500);
    assert.equal((await framesOf(page)).at(-1).heading, heading);
    // Back on the picture, they do.
    await page.focus('#stage');
    await page.keyboard.press('ArrowRight');
    assert.equal((await nextHeading(page, heading)).heading, (heading + 1) % 8);
    await page.close();
  });
});

test('Tab reaches every button and field of the player, each with a visible focus ring', async () => {
  const page = await openPage(env.browser, { width: 1366, height: 768 });
  await page.goto(`${env.site.url}?mute=1`);
  await waitForPicture(page);
  await page.evaluate(() => { for (const d of document.querySelectorAll('details')) d.open = true; });
  const wanted = await page.evaluate(() => [...document.querySelectorAll('#player button, #player input, #player select, #player summary, .tabs button')]
    .filter((e) => !e.disabled && e.closest('[hidden]') === null)
    .map((e) => e.id || e.dataset.gameKey || e.textContent.trim()));
  // From the first control of the page on, once round.
  await page.focus('#tab-player');
  const reached = new Set(['tab-player']);
  for (let i = 0; i < wanted.length + 10; ++i) {
    await page.keyboard.press('Tab');
    const f = await page.evaluate(() => {
      const e = document.activeElement;
      if (e === document.body) return null; // round the page once
      const ringOf = (el) => {
        const s = getComputedStyle(el);
        return (s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) > 0) || s.boxShadow !== 'none';
      };
      // A file field is hidden in its label: the label shows the ring.
      const ring = ringOf(e) || (e.type === 'file' && ringOf(e.closest('label')));
      return { name: e.id || e.dataset.gameKey || e.textContent.trim(), ring };
    });
    if (!f) break;
    assert.ok(f.ring, `${f.name} shows no focus ring`);
    reached.add(f.name);
  }
  assert.deepEqual(wanted.filter((w) => !reached.has(w)), [], 'not reached by Tab');
  await page.close();
});

test("the editor's fields take digits, and its script is fetched only when it opens", async () => {
  const page = await openPage(env.browser, { width: 1366, height: 768 });
  const fetched = [];
  page.on('request', (r) => fetched.push(new URL(r.url()).pathname));
  await page.goto(`${env.site.url}?mute=1`);
  await waitForPicture(page);
  await sleep(500);
  assert.ok(!fetched.some((p) => p.endsWith('/js/editor.js') || p.includes('marevol_studio')), fetched.join(' '));
  await page.click('#tab-editor');
  await waitInPage(page, () => document.querySelectorAll('#editor-palette button').length === 16, null, { what: 'the editor' });
  assert.ok(fetched.some((p) => p.endsWith('/js/editor.js')));
  await page.click('#editor-tries', { clickCount: 3 });
  await page.keyboard.type('12');
  assert.equal(await page.$eval('#editor-tries', (e) => e.value), '12');
  await page.close();
});

test('the layout fits a laptop: picture, buttons and the start of the key help in view, no scrolling', async () => {
  const sizes = [[1366, 768], [1280, 720], [1920, 1080], [420, 860, true]];
  for (const [width, height, phone] of sizes) {
    const page = await openPage(env.browser, phone ? { width, height, hasTouch: true, isMobile: true } : { width, height });
    await page.goto(`${env.site.url}?mute=1`);
    await waitForPicture(page);
    const boxes = await page.evaluate(() => {
      const box = (e) => e.getBoundingClientRect().toJSON();
      const help = document.querySelector('.help');
      return {
        stage: box(document.getElementById('stage')),
        buttons: [...document.querySelectorAll('#player .toolbar > *, #touch:not([hidden]) button')].map(box),
        help: [box(help.querySelector('h2')), box(help.querySelector('tr'))],
        scrollY: window.scrollY,
        innerHeight,
      };
    });
    const where = `${width} x ${height}`;
    assert.ok(Math.abs(boxes.stage.width / boxes.stage.height - 4 / 3) < 0.01, `${where}: 4:3`);
    assert.ok(boxes.stage.width >= (phone ? width - 40 : 640), `${where}: the picture is ${boxes.stage.width} wide`);
    const all = phone ? [boxes.stage, ...boxes.buttons] : [boxes.stage, ...boxes.buttons, ...boxes.help];
    for (const b of all) assert.ok(b.top >= 0 && b.bottom <= boxes.innerHeight, `${where}: ${JSON.stringify(b)} is out of view`);
    assert.equal(boxes.scrollY, 0);
    await page.close();
  }
});

test('the key help names no wait after a crash, and says what the Pause key does', async () => {
  const page = await openPage(env.browser);
  await page.goto(`${env.site.url}?mute=1`);
  const help = await page.$eval('.help', (e) => e.textContent.replace(/\s+/g, ' '));
  assert.doesNotMatch(help, /wait[^.]*crash|crash[^.]*wait/i);
  assert.match(help, /Pause/);
  await page.close();
});

test('the page remembers the sound switch, the last course file and the own keys', async () => {
  const page = await openPage(env.browser, { width: 1366, height: 768 });
  await page.goto(`${env.site.url}?trace=1`);
  await waitForPicture(page);
  await page.click('#mute');
  await (await page.$('#course-file')).uploadFile(COURSE);
  await waitInPage(page, () => !document.querySelector('#play-course').disabled, null, { what: 'the picked file' });
  await page.evaluate(() => { document.getElementById('own-keys').open = true; });
  await page.click('[data-game-key="steer-left"]');
  await page.keyboard.press('KeyA');
  assert.equal(await page.$eval('[data-game-key="steer-left"]', (b) => b.textContent), 'A');

  await page.reload();
  await waitForPicture(page);
  assert.equal(await page.$eval('#mute', (b) => b.getAttribute('aria-pressed')), 'true', 'still muted');
  assert.equal(await page.$eval('#play-course', (b) => b.disabled), false, 'the course file is still there');
  assert.match(await page.$eval('#state', (e) => e.textContent), new RegExp(path.basename(COURSE).replace('.', '\\.')));
  assert.equal(await page.$eval('[data-game-key="steer-left"]', (b) => b.textContent), 'A');
  // The own key steers; the course is the one kept.
  await page.click('#play-course');
  await page.focus('#stage');
  await page.keyboard.press('Shift');
  await waitForFrame(page, 2);
  const load = (await page.evaluate(() => window.marevol.trace())).split('\n').find((l) => l.startsWith('{"event":"load"'));
  assert.ok(load, 'a course was loaded');
  const heading = (await framesOf(page)).at(-1).heading;
  await page.keyboard.press('KeyA');
  assert.equal((await nextHeading(page, heading)).heading, (heading + 7) % 8, 'A turns left');
  assert.deepEqual(page.errors, []);
  await page.close();
});

// A controller the page can see: window.pad is its state, changed by the test.
async function withPad(page) {
  await page.evaluateOnNewDocument(() => {
    const buttons = Array.from({ length: 17 }, () => ({ pressed: false, value: 0 }));
    window.pad = { index: 0, id: 'test pad', connected: true, mapping: 'standard', buttons, axes: [0, 0, 0, 0] };
    navigator.getGamepads = () => [window.pad];
    window.padDown = (i, down) => { buttons[i] = { pressed: down, value: down ? 1 : 0 }; };
  });
}

test('a game controller plays with the desktop mapping', async (t) => {
  const cases = [
    // [name, press, release, check on the trace's frames since]
    ['d-pad right turns clockwise', (p) => p.evaluate(() => window.padDown(15, true)), (p) => p.evaluate(() => window.padDown(15, false)),
      (before, after) => after.heading === (before.heading + 1) % 8],
    ['the stick pushed left turns anticlockwise', (p) => p.evaluate(() => { window.pad.axes[0] = -0.9; }),
      (p) => p.evaluate(() => { window.pad.axes[0] = 0; }), (before, after) => after.heading === (before.heading + 7) % 8],
    ['d-pad up sets the sail up', (p) => p.evaluate(() => window.padDown(12, true)), (p) => p.evaluate(() => window.padDown(12, false)),
      (before, after) => after.sail === Math.min(3, before.sail + 1) && after.sail !== before.sail],
    ['A switches the motor', (p) => p.evaluate(() => window.padDown(0, true)), (p) => p.evaluate(() => window.padDown(0, false)),
      (before, after) => after.motorOn !== before.motorOn],
  ];
  for (const [name, press, release, check] of cases) {
    await t.test(name, async () => {
      const page = await openPage(env.browser);
      await withPad(page);
      await page.goto(`${env.site.url}?mute=1&trace=1`);
      await waitForPicture(page);
      await page.evaluate(() => window.dispatchEvent(new Event('gamepadconnected')));
      // Any other button ends the title.
      await page.evaluate(() => window.padDown(3, true));
      await sleep(100);
      await page.evaluate(() => window.padDown(3, false));
      await waitForFrame(page, 3);
      const before = (await framesOf(page)).at(-1);
      await press(page);
      await sleep(150);
      await release(page);
      await sleep(400);
      const after = (await framesOf(page)).at(-1);
      assert.ok(check(before, after), `${JSON.stringify(before)} then ${JSON.stringify(after)}`);
      await page.close();
    });
  }
  await t.test('Start ends the game like Esc', async () => {
    const page = await openPage(env.browser);
    await withPad(page);
    await page.goto(`${env.site.url}?mute=1&trace=1`);
    await waitForPicture(page);
    await page.evaluate(() => window.dispatchEvent(new Event('gamepadconnected')));
    await page.focus('#stage');
    await page.keyboard.press('Shift');
    await waitForFrame(page, 30); // the race runs on for a while
    await page.evaluate(() => window.padDown(9, true));
    const end = await waitForEnd(page, 20000);
    assert.equal(end.exitStatus, 0);
    assert.equal((await framesOf(page)).at(-1).end, 'esc');
    await page.close();
  });
});
