// The page's figures before and after a change, taken in one run
// (BENCHMARKS.md): what a visit that only plays fetches as served, the time
// to the first picture, the CPU share of all the browser's processes while
// racing at 1366 x 768, and whether the page plays offline after one visit.
//
//   node web/bench/page_figures.mjs [BEFORE_SITE] [AFTER_SITE]
// AFTER_SITE is build-web/site by default; BEFORE_SITE a site built from an
// older commit (left out: only the figures of AFTER_SITE). Both are served by
// web/tools/serve.mjs, which sends a file compressed only where the site has
// the .br or .gz beside it, as the site's own --serve does.
import { launchBrowser, openPage, SITE, serveSite, sleep, waitInPage } from '../test/support.mjs';
import { median, treeCpuByKind } from './process_cpu.mjs';

const [beforeSite, afterSite = SITE] = process.argv.slice(2);
const sites = [...(beforeSite ? [['before', beforeSite]] : []), ['after', afterSite]];

const firstPicture = () => performance.getEntriesByName('marevol-first-picture')[0]?.startTime;

// Bytes a first visit receives until the title shows (and a second after).
async function servedBytes(browser, url) {
  const page = await openPage(browser, { width: 1366, height: 768 });
  await page.cdp.send('Network.enable');
  // The bytes of each answer as sent: its body's Content-Length or, without
  // one, what the network counted (which misses a wasm compiled while it streams).
  const bytes = new Map();
  page.cdp.on('Network.responseReceived', (e) => {
    const length = Number(e.response.headers['content-length'] ?? e.response.headers['Content-Length'] ?? 0);
    bytes.set(e.requestId, Math.max(bytes.get(e.requestId) ?? 0, length));
  });
  page.cdp.on('Network.loadingFinished', (e) => bytes.set(e.requestId, Math.max(bytes.get(e.requestId) ?? 0, e.encodedDataLength)));
  await page.goto(`${url}?mute=1`);
  await waitInPage(page, firstPicture, null);
  await sleep(1500);
  await page.close();
  return { total: [...bytes.values()].reduce((a, b) => a + b, 0), files: bytes.size };
}

async function firstPictureMs(browser, url) {
  const page = await openPage(browser, { width: 1366, height: 768 });
  await page.goto(`${url}?mute=1`);
  const ms = await waitInPage(page, firstPicture, null);
  await page.close();
  return ms;
}

// Chromium's processes that draw: the page's renderer, the compositor's
// (gpu-process, here without a GPU) and the browser's own.
const KINDS = ['renderer', 'gpu-process', 'browser'];

// The winning replay at the default pace, from frame 200 on (the second course).
async function racingCpu(browser, url, seconds = 10) {
  const page = await openPage(browser, { width: 1366, height: 768 });
  await page.goto(`${url}?replay=replays/all.script&mute=1`);
  await waitInPage(page, () => window.marevol.status().frame > 200, null, { timeoutMs: 60000 });
  const pid = browser.process().pid;
  const [c0, t0, f0] = [treeCpuByKind(pid), performance.now(), (await page.evaluate(() => window.marevol.status())).frame];
  await sleep(seconds * 1000);
  const [c1, t1, f1] = [treeCpuByKind(pid), performance.now(), (await page.evaluate(() => window.marevol.status())).frame];
  await page.close();
  const share = (k) => (100 * ((c1[k] ?? 0) - (c0[k] ?? 0)) * 1000) / (t1 - t0);
  return { cpu: share('all'), fps: ((f1 - f0) * 1000) / (t1 - t0), kinds: Object.fromEntries(KINDS.map((k) => [k, share(k)])) };
}

// One visit, the server gone, a reload: does the title show and the race run?
async function offline(browser, root) {
  const site = await serveSite(root);
  const page = await openPage(browser, { width: 1366, height: 768 }, { profile: true });
  await page.goto(`${site.url}?mute=1`);
  await waitInPage(page, firstPicture, null);
  await sleep(3000); // time for a service worker, if there is one, to keep the site
  await site.close();
  let result;
  try {
    await page.reload({ timeout: 15000 });
    await waitInPage(page, () => window.marevol?.colours().some((c) => c !== 0), null, { timeoutMs: 15000 });
    await page.focus('#stage');
    await page.keyboard.press('Shift');
    await waitInPage(page, () => window.marevol.status().frame >= 20, null, { timeoutMs: 15000 });
    result = 'plays offline (title, then 20 race frames)';
  } catch (e) {
    result = `does not play offline (${String(e.message || e).split('\n')[0]})`;
  }
  await page.close();
  return result;
}

const browser = await launchBrowser();
const served = [];
for (const [name, root] of sites) served.push([name, root, await serveSite(root)]);
for (const [name, , site] of served) {
  const b = await servedBytes(browser, site.url);
  console.log(`${name}: a visit that plays fetches ${b.files} files, ${(b.total / 1024).toFixed(0)} KB as served`);
}
const firsts = new Map(sites.map(([n]) => [n, []]));
for (let i = 0; i < 7; ++i) for (const [name, , site] of served) firsts.get(name).push(await firstPictureMs(browser, site.url));
for (const [name, ms] of firsts) {
  console.log(`${name}: first picture, median ${median(ms).toFixed(0)} ms after the navigation began (${ms.map((t) => t.toFixed(0)).join(', ')})`);
}
// Racing, the sites taken in turns so that the machine's load falls on both alike.
const cpus = new Map(sites.map(([n]) => [n, []]));
for (let round = 0; round < 3; ++round) {
  for (const [name, , site] of served) cpus.get(name).push(await racingCpu(browser, site.url));
}
for (const [name, runs] of cpus) {
  console.log(`${name}: racing at 1366 x 768, ${median(runs.map((r) => r.fps)).toFixed(2)} frames/s, all the browser's ` +
    `processes use ${median(runs.map((r) => r.cpu)).toFixed(1)} % of one core (median; ${runs.map((r) => r.cpu.toFixed(1)).join(', ')}; ` +
    `${KINDS.map((k) => `${k} ${median(runs.map((r) => r.kinds[k])).toFixed(1)}`).join(', ')})`);
}
for (const [, , site] of served) await site.close();
for (const [name, root] of sites) console.log(`${name}: after one visit, the page ${await offline(browser, root)}`);
await browser.close();
