// The course editor's precise editing in headless Chromium: the pointer's
// course coordinates, exact values typed for the selected rectangle, a
// duplicate, and courses deleted, each edit undone.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { clickCourse, dragCourse, editorCourses, freshEditor, pickColour, spot } from './editor_support.mjs';
import { openPage, siteAndBrowser } from './support.mjs';

const env = siteAndBrowser();
const fields = (page) => page.$$eval('#editor-exact input', (is) => is.map((i) => (i.disabled ? null : i.value)));

// A value entered in a field as a commit of the field (its change event).
// (Digits typed into the editor's fields are the page's key handling, tested
// with it.)
async function type(page, field, text) {
  await page.$eval(`#editor-${field}`, (i, t) => {
    i.focus();
    i.value = t;
    i.dispatchEvent(new Event('change', { bubbles: true }));
  }, text);
}

test('coordinates under the pointer, exact values, duplicate and delete a course', async () => {
  const page = await openPage(env.browser, { width: 1200, height: 1000 });
  page.on('dialog', (d) => d.accept());
  await freshEditor(page, `${env.site.url}?mute=1`);
  for (const [x, y] of [[345, 120], [110, 0], [639, 199]]) {
    const at = await spot(page, x, y);
    await page.mouse.move(at.x, at.y);
    assert.equal(await page.$eval('#editor-pointer', (e) => e.textContent), `x ${x}, y ${y}`);
  }
  assert.deepEqual(await fields(page), [null, null, null, null, null], 'nothing selected');
  await pickColour(page, 2);
  await dragCourse(page, [150, 20], [250, 60]);
  assert.deepEqual(await fields(page), [null, null, null, null, null], 'drawn, not selected');
  await clickCourse(page, [200, 40]);
  assert.deepEqual(await fields(page), ['150', '20', '250', '60', '2']);
  // [field, typed, the rectangle after]
  const cases = [
    ['x1', '141', { x1: 141, y1: 20, x2: 250, y2: 60, colour: 2 }],
    ['y1', '7', { x1: 141, y1: 7, x2: 250, y2: 60, colour: 2 }],
    ['x2', '263', { x1: 141, y1: 7, x2: 263, y2: 60, colour: 2 }],
    ['y2', '199', { x1: 141, y1: 7, x2: 263, y2: 199, colour: 2 }],
    ['colour', '12', { x1: 141, y1: 7, x2: 263, y2: 199, colour: 12 }],
    ['x1', '', { x1: 141, y1: 7, x2: 263, y2: 199, colour: 12 }],  // emptied: kept
  ];
  const before = [];
  for (const [field, typed, want] of cases) {
    before.push((await editorCourses(page))[0][0]);
    await type(page, field, typed);
    assert.deepEqual((await editorCourses(page))[0][0], want, `${field} = '${typed}'`);
    assert.equal(await page.$eval(`#editor-${field}`, (i) => i.value), String(want[field]), `${field} shown`);
  }
  assert.match(await page.evaluate(() => window.marevol.editor.findings().map((f) => f.text).join('\n')),
    /covers|no problems/);
  // Each typed value was an edit of its own (the emptied one none).
  for (let k = cases.length - 2; k >= 0; --k) {
    await page.click('#editor-undo');
    assert.deepEqual((await editorCourses(page))[0][0], before[k], `undo of ${cases[k][0]}`);
  }

  // Duplicate: a copy 20 pixels right, selected.
  await clickCourse(page, [200, 40]);
  await page.click('#editor-duplicate');
  const c = (await editorCourses(page))[0];
  assert.deepEqual(c[1], { ...c[0], x1: c[0].x1 + 20, x2: c[0].x2 + 20 });
  assert.equal(await page.evaluate(() => window.marevol.editor.selected()), 1);

  // Delete a course: the one shown; undone, it is back.
  await page.click('#editor-new-course');
  await dragCourse(page, [300, 10], [340, 30]);
  assert.equal((await editorCourses(page)).length, 2);
  await page.click('#editor-delete-course');
  const left = await editorCourses(page);
  assert.equal(left.length, 1);
  assert.equal(left[0].length, 2);
  await page.click('#editor-undo');
  assert.equal((await editorCourses(page)).length, 2);
  assert.deepEqual(page.errors, []);
  await page.close();
});
