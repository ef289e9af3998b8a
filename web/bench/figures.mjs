// The browser build's figures (BENCHMARKS.md): the site's size gzipped, the
// time to the first picture, the frame cost in wasm against native, and the
// browser's CPU share while racing at the default pace.
//
//   node web/bench/figures.mjs     (after scripts/web.sh --test, from the repository)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { launchBrowser, openPage, REPO, serveSite, SITE, sleep, waitInPage } from '../test/support.mjs';
import { median, treeCpuSeconds } from './process_cpu.mjs';

function files(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? files(path.join(dir, e.name)) : [path.join(dir, e.name)]);
}

function siteSize() {
  let all = 0, page = 0;
  for (const f of files(SITE)) {
    const n = zlib.gzipSync(fs.readFileSync(f), { level: 9 }).length;
    all += n;
    if (!path.relative(SITE, f).startsWith('replays')) page += n;
  }
  return { all, page };
}


const size = siteSize();
console.log(`site gzipped: ${(size.all / 1024).toFixed(0)} KB in all, ${(size.page / 1024).toFixed(0)} KB without the replays`);

const site = await serveSite();
const browser = await launchBrowser();

// What a first visit fetches until the game's title is shown, gzipped.
{
  const page = await openPage(browser);
  const fetched = new Set();
  page.on('response', (r) => fetched.add(new URL(r.url()).pathname));
  await page.goto(`${site.url}?mute=1`);
  await waitInPage(page, () => performance.getEntriesByName('marevol-first-picture').length > 0, null);
  await sleep(1000);
  const gzipped = (paths) => {
    let bytes = 0;
    for (const p of paths) {
      const file = path.join(SITE, p.endsWith('/') ? `${p}index.html` : p);
      if (fs.existsSync(file)) bytes += zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
    }
    return `${paths.length} files, ${(bytes / 1024).toFixed(0)} KB gzipped: ${paths.join(' ')}`;
  };
  const first = [...fetched];
  console.log(`first visit fetches ${gzipped(first)}`);
  // Then the editor's view opened: what it fetches on top.
  await page.click('#tab-editor');
  await waitInPage(page, () => document.querySelectorAll('#editor-palette button').length === 16, null);
  await sleep(500);
  console.log(`opening the editor then fetches ${gzipped([...fetched].filter((p) => !first.includes(p)))}`);
  await page.close();
}
const firsts = [];
for (let i = 0; i < 7; ++i) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(`${site.url}?mute=1`);
  firsts.push(await waitInPage(page, () => performance.getEntriesByName('marevol-first-picture')[0]?.startTime, null));
  await context.close();
}
console.log(`first picture: median ${median(firsts).toFixed(0)} ms after the navigation began (${firsts.map((t) => t.toFixed(0)).join(', ')})`);

// Racing: the winning replay of the default courses at the default pace, so
// the boat sails (and does not crash) while the figure is taken: from frame
// 200 on, in the second course (frames 184 to 565).
const page = await openPage(browser);
await page.goto(`${site.url}?replay=replays/all.script`);
await waitInPage(page, () => window.marevol.status().frame > 200, null, { timeoutMs: 60000 });
const pid = browser.process().pid;
const [c0, t0, f0] = [treeCpuSeconds(pid), performance.now(), (await page.evaluate(() => window.marevol.status())).frame];
await sleep(10000);
const [c1, t1, f1] = [treeCpuSeconds(pid), performance.now(), (await page.evaluate(() => window.marevol.status())).frame];
console.log(`racing: ${(((f1 - f0) * 1000) / (t1 - t0)).toFixed(2)} frames/s, the browser's processes use ` +
  `${((100 * (c1 - c0) * 1000) / (t1 - t0)).toFixed(1)} % of one core`);
await browser.close();
await site.close();

const replay = path.join(REPO, 'data/replays/all.script');
const run = (cmd, args) => execFileSync(cmd, args, { cwd: path.join(REPO, 'data'), encoding: 'utf8' }).trim();
const nativeSpeed = path.join(REPO, 'build/marevol_replay_speed');
const wasmSpeed = path.join(path.dirname(SITE), 'marevol_replay_speed.js');
console.log(`frame cost, native: ${run(nativeSpeed, [replay, '9'])}`);
console.log(`frame cost, wasm (node): ${run(process.execPath, ['--no-experimental-fetch', wasmSpeed, replay, '9'])}`);
