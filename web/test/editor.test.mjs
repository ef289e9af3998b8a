// The course editor in headless Chromium: a course drawn, moved and recoloured
// with mouse events, checked live by the course tool's checker (wasm), saved
// byte for byte in the game's format, solved in the page and its solution
// played by the game to the finish, and opened again.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { dragCourse, findingKinds, findingTexts } from './editor_support.mjs';
import { downloaded, downloadsOf, openPage, siteAndBrowser, tempDir, waitForEnd, waitInPage } from './support.mjs';

const env = siteAndBrowser();

test('a course drawn with the mouse, checked, saved, solved, played and opened', async () => {
  const page = await openPage(env.browser, { width: 1200, height: 900 });
  const downloads = await downloadsOf(page);
  await page.goto(`${env.site.url}?fps=0&mute=1&trace=1`);
  await page.evaluate(() => window.marevol.editorReady());
  await page.click('#tab-editor');
  assert.equal(await page.evaluate(() => document.getElementById('editor').hidden), false);
  // An empty course is finished in its first frame: the checker says so.
  assert.match(await findingTexts(page), /it is finished in its first frame/);

  // Two green shores, then a brown rock on the boat's start.
  await page.click('#editor-palette button[data-colour="2"]');
  await dragCourse(page, [110, 0], [900, 40]);
  await dragCourse(page, [110, 170], [900, 199]);
  await page.click('#editor-palette button[data-colour="6"]');
  await dragCourse(page, [290, 120], [330, 140]);
  assert.ok((await findingTexts(page)).includes('covers the probe point'), await findingTexts(page));
  assert.ok((await findingKinds(page)).includes('warning'));
  // Moved away along the channel: nothing left to find.
  await dragCourse(page, [310, 130], [610, 130]);
  assert.deepEqual(await findingKinds(page), ['ok'], await findingTexts(page));
  // Recoloured: click it, pick dark grey.
  await dragCourse(page, [600, 130], [600, 130]);
  await page.click('#editor-palette button[data-colour="8"]');
  // The passable colours are marked.
  assert.deepEqual(await page.$$eval('#editor-palette button.passable', (bs) => bs.map((b) => b.dataset.colour)), ['9', '15']);

  // Saved byte for byte.
  const expected = '110,0,900,40,2\r\n110,170,900,199,2\r\n590,120,630,140,8\r\n-1\r\n';
  assert.equal(await page.evaluate(() => window.marevol.editor.text()), expected);
  await page.click('#editor-save');
  const saved = await downloaded(downloads, /^course\.dat$/);
  assert.equal(fs.readFileSync(saved, 'latin1'), expected);

  // Solved in the page; the solution played by the game completes the course.
  await page.$eval('#editor-tries', (i) => { i.value = '2'; });
  await page.click('#editor-solve');
  const state = await waitInPage(page, () => /^Solve: /.test(window.marevol.editor.state()) && window.marevol.editor.state(),
    null, { timeoutMs: 120000, what: 'the solve' });
  // How hard it is: the channel leaves the boat rows to spare, the rock none
  // at its narrowest.
  assert.match(state, /^Solve: won in ([12]) of 2 wind histories, median \d+ frames\. Narrowest passage \d+ rows? beyond the probes' span \(course x \d+\.\.\d+\), (50|100) % won: (easy|moderate|hard|very hard)\.$/);
  await page.click('#editor-play-solution');
  assert.equal(await page.evaluate(() => document.getElementById('player').hidden), false);
  const end = await waitForEnd(page);
  assert.equal(end.exitStatus, 0);
  const trace = await page.evaluate(() => window.marevol.trace());
  assert.equal(trace.split('\n').filter((l) => l.includes('"end":"complete"')).length, 1);
  assert.equal(trace.split('\n').filter((l) => l.includes('"end":"crash"')).length, 0);
  assert.ok(trace.includes('"event":"victory"'));

  // Opened again (with LF line ends this time): the checker names the cause,
  // and the courses are what the game reads.
  const dir = tempDir('editor');
  const lf = path.join(dir, 'lf.dat');
  fs.writeFileSync(lf, expected.replaceAll('\r\n', '\n'));
  await page.click('#tab-editor');
  await (await page.$('#editor-open')).uploadFile(lf);
  await waitInPage(page, () => /^Opened lf\.dat/.test(window.marevol.editor.state()), null, { what: 'the open' });
  const opened = await page.evaluate(() => window.marevol.editor.courses());
  assert.equal(opened.length, 1);
  await (await page.$('#editor-open')).uploadFile(saved);
  await waitInPage(page, () => /^Opened course\.dat: 1 course as the game reads it\.$/.test(window.marevol.editor.state()),
    null, { what: 'the second open' });
  assert.equal(await page.evaluate(() => window.marevol.editor.text()), expected);

  // "Play this course" starts the game on it at once.
  await page.click('#editor-play');
  await waitInPage(page, () => window.marevol.status().frame > 0 || window.marevol.status().ended, null, { what: 'the game' });
  if (process.env.MAREVOL_EDITOR_SHOT) {
    await page.click('#tab-editor');
    await page.screenshot({ path: process.env.MAREVOL_EDITOR_SHOT });
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The editor's engine is as large as the game's: a visit that only plays does
// not fetch it; opening the editor's tab does, and the editor then works.
test('the editor\'s engine is fetched when its view first opens', async () => {
  const page = await openPage(env.browser);
  const fetched = [];
  page.on('request', (r) => fetched.push(new URL(r.url()).pathname));
  const studioFetched = () => fetched.filter((p) => /marevol_studio/.test(p));
  await page.goto(`${env.site.url}?mute=1`);
  await waitInPage(page, () => performance.getEntriesByName('marevol-first-picture').length > 0, null,
    { what: 'the first picture' });
  assert.ok(fetched.includes('/marevol.wasm'), fetched.join(' '));
  assert.deepEqual(studioFetched(), []);

  await page.click('#tab-editor');
  await waitInPage(page, () => document.querySelectorAll('#editor-palette button').length === 16, null,
    { what: 'the editor' });
  assert.deepEqual(studioFetched().sort(), ['/marevol_studio.js', '/marevol_studio.wasm']);
  assert.match(await findingTexts(page), /it is finished in its first frame/);
  assert.equal(await page.evaluate(() => window.marevol.editor.state()), '');
  // Back and forth: loaded once.
  await page.click('#tab-player');
  await page.click('#tab-editor');
  await page.evaluate(() => window.marevol.editorReady());
  assert.equal(await page.$$eval('#editor-palette button', (bs) => bs.length), 16);
  assert.equal(studioFetched().length, 2);
  assert.deepEqual(page.errors, []);
  await page.close();
});
