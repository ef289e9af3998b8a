// The site as it is served and kept, in headless Chromium: what a visit
// fetches as served, offline play and installing, the service worker and
// other origins, URL parameters refused or named as the desktop's options,
// course= and replay= addresses that cannot be fetched, what the page does
// a frame, and the page opened as a file.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { test } from 'node:test';
import {
  NATIVE, openPage, REPO, serveSite, siteAndBrowser, SITE, sleep, startRace, status, tempDir, waitForEnd, waitForFrame,
  waitForPicture, waitInPage,
} from './support.mjs';

const env = siteAndBrowser();

// A server on another port (another origin) answering every request with
// `answer(req, res)`.
async function otherServer(answer) {
  const server = http.createServer(answer);
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }),
  };
}

const stateText = (page) => page.$eval('#state', (e) => e.textContent);
const noticeText = (page) => waitInPage(page, () => {
  const n = document.getElementById('notice');
  return !n.hidden && n.textContent;
}, null, { timeoutMs: 30000, what: 'a notice' });

test('a visit that only plays fetches under 250 KB as served, and no part of the editor', async () => {
  const page = await openPage(env.browser, { width: 1366, height: 768 });
  await page.cdp.send('Network.enable');
  // The bytes of each answer as sent: its body's Content-Length or, without
  // one, what the network counted (which misses a wasm compiled while it streams).
  const bytes = new Map();
  page.cdp.on('Network.loadingFinished', (e) => bytes.set(e.requestId, Math.max(bytes.get(e.requestId) ?? 0, e.encodedDataLength)));
  const urls = new Map();
  page.cdp.on('Network.responseReceived', (e) => {
    const headers = e.response.headers;
    urls.set(e.requestId, { url: e.response.url, encoding: headers['content-encoding'] || headers['Content-Encoding'] });
    const length = Number(headers['content-length'] ?? headers['Content-Length'] ?? 0);
    bytes.set(e.requestId, Math.max(bytes.get(e.requestId) ?? 0, length));
  });
  await page.goto(`${env.site.url}?mute=1`);
  await waitForPicture(page);
  await sleep(1500);
  const total = [...bytes.values()].reduce((a, b) => a + b, 0);
  const paths = [...urls.values()].map((u) => new URL(u.url).pathname);
  assert.ok(total < 250 * 1024, `${(total / 1024).toFixed(0)} KB as served: ${paths.join(' ')}`);
  assert.ok(!paths.some((p) => /editor\.js|marevol_studio/.test(p)), paths.join(' '));
  const wasm = [...urls.values()].find((u) => u.url.endsWith('/marevol.wasm'));
  assert.match(String(wasm?.encoding), /^(br|gzip)$/, 'the wasm is sent compressed');
  // Every compressible file of the site lies compressed beside itself.
  const missing = fs.readdirSync(SITE, { recursive: true })
    .filter((f) => /\.(html|js|css|wasm|webmanifest|dat|script)$/.test(f))
    .filter((f) => !fs.existsSync(path.join(SITE, `${f}.br`)) || !fs.existsSync(path.join(SITE, `${f}.gz`)));
  assert.deepEqual(missing, []);
  await page.close();
});

test('after one visit the page plays with the network gone, and it can be installed', async () => {
  const site = await serveSite();
  const page = await openPage(env.browser, { width: 1366, height: 768 }, { profile: true });
  await page.goto(`${site.url}?mute=1&trace=1`);
  await waitForPicture(page);
  await waitInPage(page, async () => {
    await navigator.serviceWorker.ready;
    return navigator.serviceWorker.controller !== null || (await caches.keys()).length > 0;
  }, null, { what: 'the service worker' });
  const { installabilityErrors } = await page.cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], 'the browser offers to install it');
  const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
  assert.equal(manifest.name, 'MAREVOL II');
  assert.ok(manifest.icons.some((i) => i.sizes === '512x512'));
  // The service worker has kept every file of the player.
  await waitInPage(page, async () => {
    const kept = (await (await caches.open((await caches.keys())[0])).keys()).map((r) => new URL(r.url).pathname);
    return ['/marevol.wasm', '/marevol.js', '/js/main.js', '/marevol.dat'].every((p) => kept.includes(p));
  }, null, { what: 'the kept files' });

  await site.close(); // the network is gone
  await page.reload();
  await waitForPicture(page);
  await page.focus('#stage');
  await page.keyboard.press('Shift');
  await waitForFrame(page, 5);
  assert.ok((await status(page)).frame >= 5, 'the race runs offline');
  assert.deepEqual(page.errors.filter((e) => !/request failed|Failed to load resource|ERR_CONNECTION_REFUSED/.test(e)), []);
  await page.close();
});

test('the service worker never keeps or answers for another origin', async () => {
  const other = await otherServer((req, res) => {
    res.writeHead(200, { 'Access-Control-Allow-Origin': '*', 'Content-Type': 'text/plain' }).end('-1\r\n');
  });
  const page = await openPage(env.browser);
  await page.goto(`${env.site.url}?mute=1`);
  await waitForPicture(page);
  await page.evaluate(async () => { await navigator.serviceWorker.ready; });
  await page.reload(); // now under the worker's control
  await waitForPicture(page);
  assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null));
  const fetched = await page.evaluate(async (url) => (await fetch(url)).text(), `${other.url}course.dat`);
  assert.equal(fetched, '-1\r\n');
  const kept = await page.evaluate(async () => {
    const all = [];
    for (const name of await caches.keys()) for (const r of await (await caches.open(name)).keys()) all.push(r.url);
    return all;
  });
  assert.ok(kept.length > 0);
  assert.deepEqual(kept.filter((u) => new URL(u).origin !== new URL(env.site.url).origin), []);
  await other.close();
  const offline = await page.evaluate(async (url) => fetch(url).then(() => 'answered', () => 'failed'), `${other.url}course.dat`);
  assert.equal(offline, 'failed', 'a request to another origin is not answered from the kept files');
  await page.close();
});

test('frames, fps and delay: values the desktop refuses are refused, and a very slow game is named', async (t) => {
  const cases = [
    // [query, what the page says]
    ['frames=0', /frames=0: a whole number from 1/],
    ['frames=-1', /frames=-1: a whole number from 1/],
    ['fps=0.0001', /fps=0\.0001: 0 \(unpaced\) or a number from 0\.1 to 1000/],
    ['fps=1e9', /fps=1e9: 0 \(unpaced\) or a number/],
    ['delay=900000', /Every frame lasts 18\.0 s longer: the delay \(delay=900000\)/],
    ['delay=99999999999', /Every frame lasts 335\.5 s longer/],
  ];
  for (const [query, says] of cases) {
    await t.test(query, async () => {
      const page = await openPage(env.browser);
      await startRace(page, env.site, query);
      await waitInPage(page, (re) => new RegExp(re).test(document.getElementById('state').textContent), says.source,
        { timeoutMs: 20000, what: `the words for ${query}` });
      assert.match(await stateText(page), says);
      await page.close();
    });
  }
});

test('a course= or replay= that cannot be fetched is named with the reason', async (t) => {
  const refusing = await otherServer((req, res) => res.writeHead(200, { 'Content-Type': 'text/plain' }).end('-1\r\n'));
  const hanging = await otherServer((req) => req.socket.destroy());
  const cases = [
    ['course=javascript:alert(1)', /course file course=javascript:alert\(1\): the page fetches only http and https addresses, not javascript: ones/],
    ['replay=data:text/plain,frame', /replay replay=data:text\/plain,frame: the page fetches only http and https/],
    ['course=nosuch.dat', /course file course=nosuch\.dat: the server answered 404 .*no such file/],
    [`course=${refusing.url}c.dat`, new RegExp(`course=${refusing.url}c\\.dat: 127\\.0\\.0\\.1:\\d+ could not be reached, or it does not let this page read the file`)],
    [`replay=${hanging.url}r.script`, /replay replay=http:\/\/127\.0\.0\.1:\d+\/r\.script: 127\.0\.0\.1:\d+ could not be reached/],
  ];
  for (const [query, says] of cases) {
    await t.test(query, async () => {
      const page = await openPage(env.browser);
      await page.goto(`${env.site.url}?mute=1&${query}`);
      assert.match(await noticeText(page), says);
      assert.doesNotMatch(await noticeText(page), /^Failed to fetch$/);
      await page.close();
    });
  }
  await refusing.close();
  await hanging.close();
});

test('while racing, the page wakes once a frame, and does not look for controllers without one', async () => {
  const page = await openPage(env.browser, { width: 1366, height: 768 });
  // Counts the timers the page sets, and who listens for controllers.
  await page.evaluateOnNewDocument(() => {
    window.timers = 0;
    const set = window.setTimeout;
    window.setTimeout = function (...args) {
      window.timers += 1;
      return set.apply(this, args);
    };
    window.padListeners = 0;
    const add = window.addEventListener, remove = window.removeEventListener;
    window.addEventListener = function (type, ...rest) {
      if (type === 'gamepadconnected') window.padListeners += 1;
      return add.call(this, type, ...rest);
    };
    window.removeEventListener = function (type, ...rest) {
      if (type === 'gamepadconnected') window.padListeners -= 1;
      return remove.call(this, type, ...rest);
    };
  });
  await startRace(page, env.site, 'replay=replays/all.script');
  await waitForFrame(page, 60, 60000);
  const [t0, f0] = await page.evaluate(() => [window.timers, window.marevol.status().frame]);
  await sleep(4000);
  const [t1, f1, listeners] = await page.evaluate(() => [window.timers, window.marevol.status().frame, window.padListeners]);
  assert.ok(f1 - f0 > 30, `${f1 - f0} frames`);
  // Before, a frame's wait was a timer every 20 ms: three a frame or more.
  assert.ok((t1 - t0) / (f1 - f0) < 2, `${((t1 - t0) / (f1 - f0)).toFixed(2)} timers a frame`);
  assert.equal(listeners, 0, 'no listener for controllers while racing without one');
  await page.close();
});

// The picture is drawn when the game's picture changed, and only then: no
// drawing loop runs on while the game stands still (counted by a hook on the
// screen canvas's drawing calls, not by time; the calls of one task, one
// rectangle for each part that changed, are one drawing).
test('the picture is drawn once a changed picture at most, and not at all while the game stands still', async () => {
  const page = await openPage(env.browser, { width: 1366, height: 768 });
  await page.evaluateOnNewDocument(() => {
    window.screenDraws = 0;
    let drawing = false;
    for (const name of ['putImageData', 'drawImage', 'fillRect', 'clearRect']) {
      const call = CanvasRenderingContext2D.prototype[name];
      CanvasRenderingContext2D.prototype[name] = function (...args) {
        if (this.canvas.id === 'screen' && !drawing) {
          window.screenDraws += 1;
          drawing = true;
          queueMicrotask(() => { drawing = false; });
        }
        return call.apply(this, args);
      };
    }
  });
  const counts = () => page.evaluate(() => [window.screenDraws, window.marevol.status().frame]);
  await startRace(page, env.site, 'replay=replays/all.script');
  await waitForFrame(page, 60, 60000);
  const [d0, f0] = await counts();
  await sleep(3000);
  const [d1, f1] = await counts();
  assert.ok(f1 - f0 > 20, `${f1 - f0} frames`);
  // A frame shows its picture, and its wait may show what changed since: two
  // draws a frame at most (a drawing loop at the display's pace makes three).
  assert.ok(d1 > d0 && d1 - d0 <= 2 * (f1 - f0), `${d1 - d0} draws in ${f1 - f0} frames`);
  await page.keyboard.press('Pause');
  await waitInPage(page, () => window.marevol.status().paused.includes('key'), null, { what: 'the pause' });
  await sleep(300);
  const [d2, f2] = await counts();
  await sleep(2000);
  const [d3, f3] = await counts();
  assert.equal(f3, f2, 'the game stands still');
  assert.equal(d3 - d2, 0, 'draws while the game stands still');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('opened as a file, the page plays, and says in words what cannot work from a file', async () => {
  const page = await openPage(env.browser, { width: 1366, height: 768 });
  await page.goto(`file://${path.join(SITE, 'index.html')}?mute=1&trace=1`);
  await waitForPicture(page);
  await page.focus('#stage');
  await page.keyboard.press('Shift');
  await waitForFrame(page, 5);
  const load = (await page.evaluate(() => window.marevol.trace())).split('\n').find((l) => l.startsWith('{"event":"load"'));
  assert.ok(load, 'the embedded course file is played');
  assert.match(await stateText(page), /Opened as a file: the game plays/);
  await page.click('#tab-editor');
  await waitInPage(page, () => /course editor is not available: opened as a file/.test(document.getElementById('editor-state')?.textContent + document.getElementById('state').textContent),
    null, { what: 'the words for the editor' });
  // The module script is refused by the browser from a file; nothing else goes wrong.
  assert.deepEqual(page.errors.filter((e) => !/js\/main\.js|CORS|ERR_FAILED|origin 'null'|Failed to load resource/.test(e)), []);
  await page.close();

  const withReplay = await openPage(env.browser);
  await withReplay.goto(`file://${path.join(SITE, 'index.html')}?mute=1&replay=replays/all.script`);
  assert.match(await noticeText(withReplay), /replay=replays\/all\.script: opened as a file, the page cannot read other files/);
  await withReplay.close();
});

// A recording names its course file: the page refuses it on another one, as
// the desktop does, unless any-course=1 says that this is meant.
test('a recording replays on its own course file, and on another only with any-course=1', async (t) => {
  const root = tempDir('recorded-course');
  for (const name of fs.readdirSync(SITE)) fs.symlinkSync(path.join(SITE, name), path.join(root, name));
  const course = fs.readFileSync(path.join(REPO, 'data/marevol.dat'));
  fs.writeFileSync(path.join(root, 'own.dat'), course);
  // Another course file: one more line end at the end reads as the same
  // courses, but it is not the file the recording was made on.
  fs.writeFileSync(path.join(root, 'other.dat'), Buffer.concat([course, Buffer.from('\r\n')]));
  const work = tempDir('recorded-course-native');
  fs.copyFileSync(path.join(REPO, 'data/marevol.dat'), path.join(work, 'marevol.dat'));
  execFileSync(NATIVE, ['--headless', '--quiet', '--frames', '30', '--record', path.join(root, 'rec.script'),
    '--script', path.join(REPO, 'data/replays/course-1.script')], { cwd: work });
  fs.rmSync(work, { recursive: true, force: true });
  assert.match(fs.readFileSync(path.join(root, 'rec.script'), 'utf8').split('\n')[1], /^# course file: /);
  const site = await serveSite(root);
  const cases = [
    ['course=own.dat', 0],
    ['course=other.dat', 2],
    ['course=other.dat&any-course=1', 0],
  ];
  for (const [query, exitStatus] of cases) {
    await t.test(query, async () => {
      const page = await openPage(env.browser);
      await page.goto(`${site.url}?mute=1&fps=0&replay=rec.script&${query}`);
      const end = await waitForEnd(page, 60000);
      assert.equal(end.exitStatus, exitStatus);
      const notice = await page.$eval('#notice', (n) => (n.hidden ? '' : n.textContent));
      if (exitStatus === 2) assert.match(notice, /was recorded on another course file .*any-course=1 replays it anyway/);
      else assert.doesNotMatch(notice, /another course file/);
      await page.close();
    });
  }
  await site.close();
  fs.rmSync(root, { recursive: true, force: true });
});
