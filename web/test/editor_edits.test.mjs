// The course editor's edits in headless Chromium: undo and redo of every kind
// of edit, colours that go only where the designer means, rectangles kept in
// the water, a solution that belongs to the course it solved, and unsaved work
// that is never replaced silently.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import {
  clickCourse, dragCourse, editorCourses, editorText, findingTexts, freshEditor, keys, pickColour,
} from './editor_support.mjs';
import { openPage, siteAndBrowser, tempDir, waitInPage } from './support.mjs';

const env = siteAndBrowser();
const url = () => `${env.site.url}?fps=0&mute=1`;
const api = (page, name) => page.evaluate((n) => window.marevol.editor[n](), name);

// Answers the page's confirm() questions with `answer`; returns the questions asked.
function answerDialogs(page, answer) {
  const asked = [];
  page.on('dialog', async (d) => {
    asked.push(d.message());
    await (answer.value ? d.accept() : d.dismiss());
  });
  return asked;
}

test('every edit is undone and redone, with the keys and the buttons', async () => {
  const page = await openPage(env.browser, { width: 1200, height: 900 });
  const asked = answerDialogs(page, { value: true });
  await freshEditor(page, url());
  assert.equal(await api(page, 'canUndo'), false);
  const edits = [
    ['draw', async () => { await pickColour(page, 2); await dragCourse(page, [150, 20], [250, 60]); }],
    ['draw another', () => dragCourse(page, [400, 150], [500, 180])],
    ['move', () => dragCourse(page, [200, 40], [260, 50])],
    ['resize', () => dragCourse(page, [500, 180], [540, 190])],
    ['colour', async () => { await clickCourse(page, [230, 50]); await pickColour(page, 4); }],
    ['delete with the key', async () => { await clickCourse(page, [450, 160]); await keys(page, 'Delete'); }],
    ['new course', () => page.click('#editor-new-course')],
    ['draw in it', () => dragCourse(page, [300, 10], [340, 30])],
    ['new file', () => page.click('#editor-new-file')],
  ];
  const states = [await editorText(page)];
  const courses = [await editorCourses(page)];
  for (const [name, edit] of edits) {
    await edit();
    const now = await editorText(page);
    assert.notEqual(now, states.at(-1), `${name} changed nothing`);
    states.push(now);
    courses.push(await editorCourses(page));
  }
  assert.deepEqual(courses[3][0][0], { x1: 210, y1: 30, x2: 310, y2: 70, colour: 2 }, 'moved');
  assert.deepEqual(courses[4][0][1], { x1: 400, y1: 150, x2: 540, y2: 190, colour: 2 }, 'resized');
  assert.equal(courses[5][0][0].colour, 4, 'recoloured');
  assert.equal(asked.length, 1, 'New file asked about the unsaved work');

  const undos = [() => keys(page, 'Control+z'), () => page.click('#editor-undo'), () => keys(page, 'Meta+z')];
  for (let k = states.length - 1; k > 0; --k) {
    await undos[k % undos.length]();
    assert.equal(await editorText(page), states[k - 1], `undo of ${edits[k - 1][0]}`);
  }
  assert.equal(await api(page, 'canUndo'), false);
  await keys(page, 'Control+z');  // nothing more to undo
  assert.equal(await editorText(page), states[0]);
  const redos = [() => keys(page, 'Control+Shift+Z'), () => keys(page, 'Control+y'), () => page.click('#editor-redo')];
  for (let k = 1; k < states.length; ++k) {
    await redos[k % redos.length]();
    assert.equal(await editorText(page), states[k], `redo of ${edits[k - 1][0]}`);
  }
  assert.equal(await api(page, 'canRedo'), false);
  // A new edit after an undo drops what could be redone.
  await keys(page, 'Control+z');
  assert.equal(await api(page, 'canRedo'), true);
  await dragCourse(page, [150, 100], [180, 105]);
  assert.equal(await api(page, 'canRedo'), false);
  // Keys typed in a field stay the field's.
  await page.click('#editor-tries');
  const before = await editorText(page);
  await keys(page, 'Control+z');
  assert.equal(await editorText(page), before);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a colour goes to the rectangle clicked on purpose, else to the next one drawn', async () => {
  const page = await openPage(env.browser, { width: 1200, height: 900 });
  answerDialogs(page, { value: true });
  await freshEditor(page, url());
  // [what is done to the drawn green rectangle before red is picked, its colour then]
  const cases = [
    ['nothing (just drawn)', async () => {}, 2],
    ['moved', () => dragCourse(page, [200, 40], [230, 60]), 2],
    ['resized', () => dragCourse(page, [250, 60], [270, 70]), 2],
    ['clicked', () => clickCourse(page, [200, 40]), 4],
    ['clicked, then moved', async () => { await clickCourse(page, [200, 40]); await dragCourse(page, [200, 40], [230, 60]); }, 2],
    ['clicked, then the water clicked', async () => { await clickCourse(page, [200, 40]); await clickCourse(page, [500, 100]); }, 2],
  ];
  for (const [name, before, colour] of cases) {
    await page.click('#editor-new-file');
    await pickColour(page, 2);
    await dragCourse(page, [150, 20], [250, 60]);
    await before();
    await pickColour(page, 4);
    assert.equal((await editorCourses(page))[0][0].colour, colour, name);
    // The next rectangle drawn takes the colour picked.
    await dragCourse(page, [400, 150], [450, 170]);
    assert.equal((await editorCourses(page))[0][1].colour, 4, `${name}: the next rectangle`);
    if (colour === 4) {
      // The recolouring is an edit of its own.
      await keys(page, 'Control+z');
      await keys(page, 'Control+z');
      assert.equal((await editorCourses(page))[0][0].colour, 2, `${name}: undone`);
    }
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a move or resize keeps the rectangle in the rows 0..199', async () => {
  const page = await openPage(env.browser, { width: 1200, height: 1000 });
  answerDialogs(page, { value: true });
  await freshEditor(page, url());
  // [drawn from, to; dragged from, to; its rows after]
  const cases = [
    ['moved up past the top', [200, 20], [260, 40], [230, 30], [230, -40], [0, 20]],
    ['moved down past the bottom', [200, 150], [260, 180], [230, 165], [230, 260], [169, 199]],
    ['resized past the bottom', [200, 150], [260, 180], [260, 180], [280, 250], [150, 199]],
    ['moved within', [200, 50], [260, 80], [230, 60], [230, 90], [80, 110]],
  ];
  for (const [name, a, b, from, to, rows] of cases) {
    await page.click('#editor-new-file');
    await dragCourse(page, a, b);
    await dragCourse(page, from, to);
    const o = (await editorCourses(page))[0][0];
    assert.deepEqual([o.y1, o.y2], rows, name);
    assert.doesNotMatch(await findingTexts(page), /outside|y -?\d+ is/, name);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a solution plays only on the course it solved', async () => {
  const page = await openPage(env.browser, { width: 1200, height: 900 });
  answerDialogs(page, { value: true });
  await freshEditor(page, url());
  await pickColour(page, 2);
  await dragCourse(page, [400, 10], [460, 30]);
  await page.$eval('#editor-tries', (i) => { i.value = '1'; });
  await page.click('#editor-solve');
  await waitInPage(page, () => /^Solve: won/.test(window.marevol.editor.state()), null,
    { timeoutMs: 120000, what: 'the solve' });
  const playable = () => page.$eval('#editor-play-solution', (b) => !b.disabled);
  assert.equal(await playable(), true);
  const edits = [
    ['draw', () => dragCourse(page, [500, 170], [540, 190])],
    ['move', () => dragCourse(page, [430, 20], [450, 25])],
    ['resize', () => dragCourse(page, [460, 30], [470, 35])],
    ['colour', async () => { await clickCourse(page, [430, 20]); await pickColour(page, 6); }],
    ['delete', async () => { await clickCourse(page, [430, 20]); await keys(page, 'Delete'); }],
    ['new course', () => page.click('#editor-new-course')],
  ];
  for (const [name, edit] of edits) {
    await edit();
    assert.equal(await playable(), false, name);
    assert.doesNotMatch(await api(page, 'state'), /won/, name);
    // Clicked all the same: the game is not started.
    await page.$eval('#editor-play-solution', (b) => { b.disabled = false; b.click(); });
    assert.equal(await page.evaluate(() => document.getElementById('editor').hidden), false, name);
    await keys(page, 'Control+z');
    assert.equal(await playable(), true, `${name} undone`);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('unsaved work is kept over a reload, and Open and New file ask first', async () => {
  const page = await openPage(env.browser, { width: 1200, height: 900 });
  const answer = { value: false };
  const asked = answerDialogs(page, answer);
  await freshEditor(page, url());
  assert.equal(await page.$eval('#editor-restore', (e) => e.hidden), true);
  await pickColour(page, 6);
  await dragCourse(page, [150, 20], [250, 60]);
  await page.click('#editor-new-course');
  await dragCourse(page, [300, 150], [350, 170]);
  const work = await editorText(page);

  // Reloaded: offered, not put in silently; restored on request.
  const reopen = async () => {
    await page.reload();
    await page.evaluate(() => window.marevol.editorReady());
    await page.click('#tab-editor');
  };
  await reopen();
  assert.equal(await page.$eval('#editor-restore', (e) => e.hidden), false);
  assert.match(await page.$eval('#editor-restore-text', (e) => e.textContent), /2 courses/);
  assert.equal(await editorText(page), '-1\r\n');
  await page.click('#editor-restore-yes');
  assert.equal(await editorText(page), work);

  // Open and New file with unsaved work: asked; "no" keeps the work.
  const dir = tempDir('editor-edits');
  const other = path.join(dir, 'other.dat');
  fs.writeFileSync(other, '120,0,700,30,2\r\n-1\r\n');
  const cases = [
    ['New file', () => page.click('#editor-new-file'), '-1\r\n'],
    ['Open', async () => {
      await (await page.$('#editor-open')).uploadFile(other);
      await new Promise((r) => setTimeout(r, 300));
    }, '120,0,700,30,2\r\n-1\r\n'],
  ];
  for (const [name, act, replaced] of cases) {
    asked.length = 0;
    answer.value = false;
    await act();
    assert.equal(asked.length, 1, `${name} asked`);
    assert.match(asked[0], /unsaved changes/);
    assert.equal(await editorText(page), work, `${name} refused`);
    answer.value = true;
    await act();
    await waitInPage(page, (t) => window.marevol.editor.text() === t, replaced, { what: name });
    // Undone, the work is back (and unsaved again).
    await keys(page, 'Control+z');
    assert.equal(await editorText(page), work, `${name} undone`);
  }
  // Discarded: not offered again.
  await reopen();
  await page.click('#editor-restore-no');
  await reopen();
  assert.equal(await page.$eval('#editor-restore', (e) => e.hidden), true);
  assert.deepEqual(page.errors, []);
  await page.close();
});
