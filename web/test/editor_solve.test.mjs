// The course editor's Solve in headless Chromium: it runs off the page's
// thread (the page never stalls), shows its stage and time, gives the very
// answer the engine gives on the page's own thread, and Cancel ends it with
// the editor as it was.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { editorText, freshEditor } from './editor_support.mjs';
import { NATIVE_COURSE, openPage, REPO, siteAndBrowser, sleep, tempDir, waitInPage } from './support.mjs';

const env = siteAndBrowser();
const state = (page) => page.evaluate(() => window.marevol.editor.state());
const solution = (page) => page.evaluate(() => window.marevol.editor.solution());
const progress = (page) => page.evaluate(() => {
  const e = document.getElementById('editor-solve-progress');
  return e && !e.hidden ? e.textContent : null;
});
const solveDone = (page) => waitInPage(page, () => /^Solve: /.test(window.marevol.editor.state()), null,
  { timeoutMs: 120000, what: 'the solve' });

// Opens the default file in the editor at its course 8, the longest (its
// five wind histories take about two seconds in the page).
async function openCourse8(page) {
  await (await page.$('#editor-open')).uploadFile(path.join(REPO, 'data/marevol.dat'));
  await waitInPage(page, () => /^Opened /.test(window.marevol.editor.state()), null, { what: 'the file' });
  await page.select('#editor-course', '8');
}
// Course 8 of the editor's file as a file of its own, as the editor solves it.
const course8Alone = async (page) =>
  (await page.evaluate(() => window.marevol.editor.text())).split('-1\r\n')[7] + '-1\r\n';

// The page's longest pause while a Solve runs (the longest time it could not
// draw or answer): the longest gap between the ticks of a 5 ms timer.
async function recordPauses(page) {
  await page.evaluate(() => {
    window.longest = 0;
    let last = performance.now();
    window.pauses = setInterval(() => {
      const now = performance.now();
      window.longest = Math.max(window.longest, now - last);
      last = now;
    }, 5);
  });
}

test('Solve runs off the page\'s thread, shows its progress and gives the engine\'s own answer', async () => {
  const page = await openPage(env.browser, { width: 1200, height: 1000 });
  await freshEditor(page, `${env.site.url}?mute=1`);
  // The default file's longest course, with the default 5 wind histories:
  // about two seconds, long enough to see the time run (its first course
  // takes a fifth of a second).
  await openCourse8(page);
  await recordPauses(page);
  // A task that stalls the page is seen (the recorder works).
  await page.evaluate(() => { const end = performance.now() + 150; while (performance.now() < end); });
  await sleep(200);
  assert.ok(await page.evaluate(() => window.longest) >= 150, 'a stall is seen');
  await page.evaluate(() => { window.longest = 0; });

  await page.click('#editor-solve');
  const seen = new Set();
  let locked = await page.$eval('#editor-solve', (b) => b.disabled);
  while (!/^Solve: /.test(await state(page))) {
    const p = await progress(page);
    if (p) seen.add(p);
    locked &&= await page.evaluate(() =>
      !/^Solving/.test(window.marevol.editor.state()) || document.getElementById('editor-solve').disabled);
    await sleep(50);
  }
  const longest = await page.evaluate(() => { clearInterval(window.pauses); return window.longest; });
  console.log(`the page's longest pause during Solve: ${longest.toFixed(1)} ms`);
  assert.ok(longest < 100, `the page's longest pause during Solve: ${longest} ms`);
  assert.ok(locked, 'one Solve at a time: Solve is off while one runs');
  const shown = [...seen];
  assert.ok(shown.every((p) => /^(starting the solver|searching 5 wind histories), \d+\.\d s$/.test(p)), shown.join(' | '));
  assert.ok(shown.some((p) => p.startsWith('searching')), 'the search stage is shown');
  assert.ok(new Set(shown.map((p) => p.replace(/^\D+/, ''))).size >= 3, `the time runs: ${shown.join(' | ')}`);
  assert.equal(await progress(page), null, 'the progress goes when done');
  assert.equal(await page.$eval('#editor-solve-cancel', (b) => b.hidden), true);
  assert.match(await state(page), /^Solve: won in [1-5] of 5 wind histories/);
  assert.equal(await page.$eval('#editor-play-solution', (b) => b.disabled), false);

  // The engine on the page's own thread gives the same answer, byte for byte.
  const inWorker = await solution(page);
  const onPage = await page.evaluate(async (text) => {
    const m = await globalThis.createStudio();
    const bytes = new TextEncoder().encode(text);
    const p = m._malloc(bytes.length + 1);
    m.HEAPU8.set(bytes, p);
    return JSON.parse(m.UTF8ToString(m._studio_solve(p, bytes.length, 1, 5, 1)));
  }, await course8Alone(page));
  assert.ok(inWorker.replay.length > 0);
  assert.equal(inWorker.replay, onPage.replay);
  assert.deepEqual(inWorker, onPage);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The page and the native tool find the same lines: the same figures and,
// its comments aside, the same replay of the first won history.
test('Solve in the page finds the lines the native tool finds', async () => {
  const page = await openPage(env.browser, { width: 1200, height: 1000 });
  await freshEditor(page, `${env.site.url}?mute=1`);
  await openCourse8(page);
  await page.$eval('#editor-tries', (i) => { i.value = '3'; });
  await page.click('#editor-solve');
  await solveDone(page);
  const shown = await state(page);
  const inPage = await solution(page);

  const dir = tempDir('solve');
  const course = path.join(dir, 'course.dat');
  fs.writeFileSync(course, await course8Alone(page));
  const json = JSON.parse(execFileSync(NATIVE_COURSE, ['solve', course, '--tries', '3', '--json', '-o', path.join(dir, 'out')],
    { encoding: 'utf8' }));
  const native = json.courses[0];
  assert.ok(native.won > 0, 'the native tool wins the course');
  const { rows, fromX, toX } = native.room;
  assert.equal(shown, `Solve: won in ${native.won} of 3 wind histories, median ${native.medianFrames} frames. ` +
    `Narrowest passage ${rows} rows beyond the probes' span (course x ${fromX}..${toX}), ` +
    `${Math.round(native.share * 100)} % won: ${native.grade}.`);
  const keysAndClocks = (script) => script.split('\n').filter((l) => !l.startsWith('#')).join('\n');
  assert.equal(keysAndClocks(inPage.replay), keysAndClocks(fs.readFileSync(path.join(dir, 'out/course-1.script'), 'utf8')));
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('Cancel ends a Solve and leaves the editor as it was', async () => {
  const page = await openPage(env.browser, { width: 1200, height: 1000 });
  await freshEditor(page, `${env.site.url}?mute=1`);
  // The default file's longest course: 50 wind histories of it take long
  // enough to be cancelled while they run.
  await openCourse8(page);
  await page.$eval('#editor-tries', (i) => { i.value = '1'; });
  await page.click('#editor-solve');
  await solveDone(page);
  const before = {
    text: await editorText(page), solution: await solution(page), state: await state(page),
    undo: await page.evaluate(() => window.marevol.editor.canUndo()),
  };
  assert.ok(before.solution.replay.length > 0);

  await page.$eval('#editor-tries', (i) => { i.value = '50'; });
  await page.click('#editor-solve');
  await waitInPage(page, () => /^searching/.test(document.getElementById('editor-solve-progress').textContent), null,
    { what: 'the search' });
  assert.equal(await page.evaluate(() => window.marevol.editor.solving()), true);
  assert.equal(await page.$eval('#editor-solve-cancel', (b) => b.hidden), false);
  await page.click('#editor-solve-cancel');
  assert.equal(await page.evaluate(() => window.marevol.editor.solving()), false);
  assert.equal(await state(page), 'Solve cancelled: nothing changed.');
  await sleep(1500);  // no answer comes late
  assert.equal(await state(page), 'Solve cancelled: nothing changed.');
  assert.equal(await editorText(page), before.text);
  assert.deepEqual(await solution(page), before.solution);
  assert.equal(await page.evaluate(() => window.marevol.editor.canUndo()), before.undo);
  assert.equal(await progress(page), null);
  assert.deepEqual(await page.$$eval('#editor-solve, #editor-play-solution, #editor-solve-cancel',
    (bs) => bs.map((b) => [b.id, b.disabled, b.hidden])),
  [['editor-solve', false, false], ['editor-solve-cancel', false, true], ['editor-play-solution', false, false]]);

  // The next Solve starts afresh and gives the same answer as the first.
  await page.$eval('#editor-tries', (i) => { i.value = '1'; });
  await page.click('#editor-solve');
  await solveDone(page);
  assert.deepEqual(await solution(page), before.solution);
  assert.equal(await state(page), before.state);
  assert.deepEqual(page.errors, []);
  await page.close();
});
