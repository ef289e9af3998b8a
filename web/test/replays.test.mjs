// Every replay of data/replays/ played in the page gives the native headless
// trace byte for byte and the same final screen (wasm's long double is not
// x87's 80-bit one: these tests are what shows it makes no difference).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { firstDifference, openPage, REPO, runNative, siteAndBrowser, waitForEnd } from './support.mjs';

const replays = fs.readdirSync(path.join(REPO, 'data/replays')).filter((n) => n.endsWith('.script')).sort();

const env = siteAndBrowser();

test('the default replays are there', () => assert.ok(replays.length >= 9, replays.join(' ')));

// The replays run side by side, five at a time.
test('every replay in the page is the native run', { concurrency: 5 }, async (t) => {
  await Promise.all(replays.map((name) => t.test(name, async () => {
    const native = runNative(['--replay', path.join(REPO, 'data/replays', name)]);
    const page = await openPage(env.browser, { width: 800, height: 600 });
    await page.goto(`${env.site.url}?course=marevol.dat&replay=replays/${name}&trace=1&fps=0`);
    const end = await waitForEnd(page, 300000);
    assert.equal(end.exitStatus, 0);
    const trace = await page.evaluate(() => window.marevol.trace());
    assert.ok(trace === native.trace, `traces differ at ${firstDifference(trace, native.trace)}`);
    const tones = native.trace.split('\n').filter((l) => l.startsWith('{"event":"tone"')).length;
    assert.equal(end.tones, tones);
    const colours = await page.evaluate(() => Array.from(window.marevol.colours()));
    assert.equal(colours.length, 128000);
    const wrong = colours.findIndex((c, i) => c !== native.colours[i]);
    assert.equal(wrong, -1, `screens differ first at pixel ${wrong % 640},${Math.floor(wrong / 640)}`);
    assert.deepEqual(page.errors, []);
    await page.close();
  })));
});
