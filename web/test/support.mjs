// What the page's tests share: the site served from 127.0.0.1, headless
// Chromium (Debian's, driven by puppeteer-core), the native program to
// compare with, and a watch on page errors.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from '../tools/serve.mjs';

export const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const SITE = process.env.MAREVOL_SITE || path.join(REPO, 'build-web/site');
export const NATIVE = path.resolve(process.env.MAREVOL || path.join(REPO, 'build/marevol'));
// The native course tool: MAREVOL_COURSE, or the one beside the program.
export const NATIVE_COURSE = path.resolve(process.env.MAREVOL_COURSE || path.join(path.dirname(NATIVE), 'marevol-course'));

// Serves the site folder on a free port of 127.0.0.1, as scripts/web.sh
// --serve does (precompressed files, 304 answers).
export async function serveSite(root = SITE) {
  return serve(root, 0);
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  if (fs.existsSync('/usr/lib/chromium/chromium')) return '/usr/lib/chromium/chromium';
  for (const dir of (process.env.PATH || '').split(':')) {
    const p = path.join(dir, 'chromium');
    if (fs.existsSync(p)) return p;
  }
  throw new Error('no chromium found (apt-get install chromium)');
}

export async function launchBrowser(extraArgs = []) {
  const args = ['--mute-audio', ...extraArgs];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromiumPath(), headless: true, args });
}

// The site and the browser for one test file: started before its tests,
// closed after them.
export function siteAndBrowser() {
  const env = {};
  before(async () => {
    env.site = await serveSite();
    env.browser = await launchBrowser();
  });
  after(async () => {
    await env.browser?.close();
    await env.site?.close();
  });
  return env;
}

// A new page whose errors (uncaught exceptions, console errors, failed
// requests) are collected in `errors`. Each page is a window of its own (its
// own storage too) that keeps the focus: the game pauses in a page that is
// hidden or in the background, as a tab behind another one would be. With
// `profile`, the page opens in the browser's own profile instead (the only
// one where a site can be installed), as a tab of its own.
export async function openPage(browser, viewport = { width: 1000, height: 800 }, { profile = false } = {}) {
  const context = profile ? browser.defaultBrowserContext() : await browser.createBrowserContext();
  const page = await context.newPage();
  const close = page.close.bind(page);
  page.close = async () => {
    await close();
    if (!profile) await context.close();
  };
  page.cdp = await page.createCDPSession();
  await page.cdp.send('Emulation.setFocusEmulationEnabled', { enabled: true });
  await page.setViewport(viewport);
  const errors = [];
  page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(`console error: ${m.text()}`);
  });
  page.on('requestfailed', (r) => errors.push(`request failed: ${r.url()} ${r.failure()?.errorText}`));
  page.errors = errors;
  return page;
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls `condition` in the page until it is true; returns its value.
export async function waitInPage(page, condition, arg, { timeoutMs = 60000, what = 'the page' } = {}) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await page.evaluate(condition, arg);
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

export const status = (page) => page.evaluate(() => window.marevol.status());

export async function waitForEnd(page, timeoutMs = 180000) {
  return waitInPage(page, () => window.marevol.status().ended && window.marevol.status(), null,
    { timeoutMs, what: 'the end of the game' });
}

// The trace's frame lines, parsed.
export function frameLines(trace) {
  return trace.split('\n').filter((l) => l.startsWith('{"frame"')).map((l) => JSON.parse(l));
}

// The race's last frame line in the trace (null before the first).
export const lastFrame = (page) => page.evaluate(() => {
  const lines = window.marevol.trace().split('\n').filter((l) => l.startsWith('{"frame"'));
  return lines.length ? JSON.parse(lines[lines.length - 1]) : null;
});

// Presses KEY until the race's NAME is VALUE, each press checked in the trace
// (a loaded machine may lose a press, or hold it long enough to repeat).
export async function pressUntil(page, name, value, key) {
  for (let i = 0; i < 6; ++i) {
    const was = (await lastFrame(page))?.[name];
    if (was === value) return;
    await page.keyboard.press(key);
    for (let j = 0; j < 30 && (await lastFrame(page))?.[name] === was; ++j) await sleep(100);
  }
  if ((await lastFrame(page))?.[name] !== value) throw new Error(`${key} did not make ${name} ${value}`);
}

// Turns the boat right and starts the motor: on a course with nothing in
// its way it then sails on to the end whatever the live wind, which might
// otherwise drift it into a crash.
export async function sailClear(page) {
  await pressUntil(page, 'heading', 1, 'ArrowRight');
  await pressUntil(page, 'heading', 2, 'ArrowRight');
  await pressUntil(page, 'motorOn', 1, 'Space');
}

// Keeps a boat whose motor is on in mid-water while a test times the race:
// a steady heading lets the wind drift it into the panel or off the top.
// Bow up-right below row 90, down-right above row 50, right between; a turn
// is pressed only once the trace shows the last one. Returns the stop.
export function keepInMidWater(page) {
  let on = true;
  const done = (async () => {
    let pressedAt = -1;
    while (on) {
      const f = await lastFrame(page).catch(() => null);
      if (f && f.end === 'next' && f.frame > pressedAt) {
        const want = f.boatY > 90 ? 1 : f.boatY < 50 ? 3 : 2;
        if (f.heading !== want) {
          await page.keyboard.press(f.heading > want && f.heading <= want + 4 ? 'ArrowLeft' : 'ArrowRight').catch(() => {});
          pressedAt = (await lastFrame(page).catch(() => null))?.frame ?? f.frame;
        }
      }
      await sleep(50);
    }
  })();
  return () => { on = false; return done; };
}

// The share link of a course file's text, made by the page's own code.
export function shareLinkOf(page, course) {
  return page.evaluate(async (text) => {
    const { shareLink } = await import('./js/share.js');
    return shareLink(new TextEncoder().encode(text));
  }, course);
}

// A new folder under the system's temporary folder, removed when the test
// process ends (downloads and saved files would pile up otherwise).
const tempDirs = [];
process.on('exit', () => {
  for (const dir of tempDirs) fs.rmSync(dir, { recursive: true, force: true });
});
export function tempDir(name) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `marevol-web-${name}-`));
  tempDirs.push(dir);
  return dir;
}

// Runs the native program headless in a folder of its own with `course` as
// marevol.dat; returns the trace text and the screen's colour numbers.
export function runNative(args, { course = path.join(REPO, 'data/marevol.dat') } = {}) {
  const dir = tempDir('native');
  fs.copyFileSync(course, path.join(dir, 'marevol.dat'));
  const trace = path.join(dir, 'trace.jsonl');
  const dump = path.join(dir, 'screen.pgm');
  execFileSync(NATIVE, ['--headless', '--quiet', '--trace', trace, '--dump-screen', dump, ...args], { cwd: dir });
  const pgm = fs.readFileSync(dump);
  const header = Buffer.from('P5\n640 200\n15\n');
  if (!pgm.subarray(0, header.length).equals(header)) throw new Error('unexpected screen dump header');
  const result = { trace: fs.readFileSync(trace, 'utf8'), colours: pgm.subarray(header.length) };
  fs.rmSync(dir, { recursive: true, force: true });
  return result;
}

// The first line where two texts differ, for a readable failure.
export function firstDifference(a, b) {
  const la = a.split('\n'), lb = b.split('\n');
  for (let i = 0; i < Math.max(la.length, lb.length); ++i)
    if (la[i] !== lb[i]) return `line ${i + 1}:\n  page:   ${la[i]}\n  native: ${lb[i]}`;
  return 'none';
}

// Lets downloads of `page` go to a new folder; returns it.
export async function downloadsOf(page) {
  const dir = tempDir('downloads');
  await page.cdp.send('Browser.setDownloadBehavior',
    { behavior: 'allow', downloadPath: dir, browserContextId: page.browserContext().id });
  return dir;
}

// Waits until a finished download whose name matches `pattern` is in `dir`.
export async function downloaded(dir, pattern, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const name = fs.readdirSync(dir).find((n) => pattern.test(n) && !n.endsWith('.crdownload'));
    if (name) return path.join(dir, name);
    if (Date.now() > end) throw new Error(`no download matching ${pattern}`);
    await sleep(100);
  }
}

// The page's trace and its frame lines.
export const traceOf = (page) => page.evaluate(() => window.marevol.trace());
export const framesOf = async (page) => frameLines(await traceOf(page));

export async function waitForFrame(page, n, timeoutMs = 30000) {
  await waitInPage(page, (k) => window.marevol.status().frame >= k, n, { timeoutMs, what: `race frame ${n}` });
}

// Waits until the game's title (or any picture) is on the screen.
export async function waitForPicture(page) {
  await waitInPage(page, () => window.marevol?.colours().some((c) => c !== 0), null, { what: 'the first picture' });
}

// The heading of the newest frame in the trace once it differs from `from`.
export async function nextHeading(page, from, timeoutMs = 10000) {
  return waitInPage(page, async (h) => {
    const lines = window.marevol.trace().trimEnd().split('\n').filter((l) => l.startsWith('{"frame"'));
    const last = JSON.parse(lines[lines.length - 1]);
    return last.heading !== h ? { heading: last.heading } : null;
  }, from, { timeoutMs, what: 'a new heading' });
}

// The race frames that run in `ms` milliseconds of the page's time.
export async function framesIn(page, ms) {
  const f0 = (await status(page)).frame;
  await sleep(ms);
  return (await status(page)).frame - f0;
}

// Opens the page with `query` and starts the race (a key ends the title).
export async function startRace(page, site, query = '') {
  await page.goto(`${site.url}?mute=1&trace=1${query ? `&${query}` : ''}`);
  await waitForPicture(page);
  await page.focus('#stage');
  await page.keyboard.press('Shift');
  await waitForFrame(page, 2);
}
