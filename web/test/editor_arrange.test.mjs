// The course editor's grid and the order of the courses in headless
// Chromium: with the grid on, the corners drawn, moved and resized land on
// its points (off, on every pixel); a course moves up and down in the file,
// each move undone and redone.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { dragCourse, editorCourses, editorText, freshEditor, pickColour } from './editor_support.mjs';
import { openPage, siteAndBrowser } from './support.mjs';

const env = siteAndBrowser();
const grid = (page, on, step) => page.evaluate((o, s) => {
  document.getElementById('editor-snap').checked = o;
  document.getElementById('editor-grid').value = String(s);
}, on, step);
const rect = (x1, y1, x2, y2) => ({ x1, y1, x2, y2, colour: 2 });

test('snapping to a grid, on and off', async () => {
  const page = await openPage(env.browser, { width: 1200, height: 1000 });
  await freshEditor(page, `${env.site.url}?mute=1`);
  await pickColour(page, 2);
  // [grid on, step, drawn from, to, the rectangle drawn]
  const draws = [
    [false, 10, [153, 23], [247, 58], rect(153, 23, 247, 58)],
    [true, 10, [153, 23], [247, 58], rect(150, 20, 250, 60)],
    [true, 25, [160, 30], [240, 70], rect(150, 25, 250, 75)],
    [true, 10, [247, 58], [153, 23], rect(150, 20, 250, 60)],   // drawn from the bottom right
    [true, 10, [301, 150], [356, 198], rect(300, 150, 360, 199)],  // the grid's row 200 is past the water
    [true, 1, [153, 23], [247, 58], rect(153, 23, 247, 58)],    // a step of 1 is every pixel
    [true, 10, [153, 23], [154, 24], null],                     // onto one grid point: nothing drawn
  ];
  for (const [on, step, from, to, want] of draws) {
    await grid(page, on, step);
    await dragCourse(page, from, to);
    const c = (await editorCourses(page))[0];
    assert.deepEqual(c.length ? c[0] : null, want, `grid ${on ? step : 'off'}, ${from} to ${to}`);
    if (c.length) await page.click('#editor-undo');
  }

  // A move takes the top left corner to the grid, a resize the bottom right
  // one: [grid on, step, dragged from, to, the rectangle after]
  await grid(page, false, 10);
  await dragCourse(page, [150, 20], [250, 60]);
  const moves = [
    [true, 10, [200, 40], [233, 47], rect(180, 30, 280, 70)],
    [true, 10, [280, 70], [294, 73], rect(180, 30, 290, 70)],   // the corner: a resize
    [false, 10, [200, 40], [207, 43], rect(187, 33, 297, 73)],
    [true, 10, [200, 40], [201, 41], rect(190, 30, 300, 70)],   // a pixel's move puts it on the grid
    [true, 20, [297, 70], [305, 81], rect(190, 30, 300, 80)],
  ];
  for (const [on, step, from, to, want] of moves) {
    await grid(page, on, step);
    await dragCourse(page, from, to);
    assert.deepEqual((await editorCourses(page))[0][0], want, `grid ${on ? step : 'off'}, ${from} to ${to}`);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('courses move up and down in the file, each move undone', async () => {
  const page = await openPage(env.browser, { width: 1200, height: 1000 });
  await freshEditor(page, `${env.site.url}?mute=1`);
  // Three courses, told apart by their rectangle's x1: 200, 300, 400.
  for (const x of [200, 300, 400]) {
    if (x > 200) await page.click('#editor-new-course');
    await dragCourse(page, [x, 20], [x + 40, 50]);
  }
  const order = async () => (await editorCourses(page)).map((c) => c[0].x1);
  const shown = () => page.$eval('#editor-course', (s) => s.value);
  assert.deepEqual([await order(), await shown()], [[200, 300, 400], '3']);
  // [button, the order after, the course shown after]
  const steps = [
    ['up', [200, 400, 300], '2'],
    ['up', [400, 200, 300], '1'],
    ['up', [400, 200, 300], '1'],  // the first stays first
    ['down', [200, 400, 300], '2'],
    ['down', [200, 300, 400], '3'],
    ['down', [200, 300, 400], '3'],  // the last stays last
  ];
  const undoTo = [];
  for (const [button, want, current] of steps) {
    const before = [await order(), await shown()];
    await page.click(`#editor-course-${button}`);
    assert.deepEqual([await order(), await shown()], [want, current], `${button} from ${before[0]}`);
    if (JSON.stringify(before[0]) !== JSON.stringify(want)) undoTo.push(before);
  }
  // The file's order is the order shown: the obstacle lines go with their course.
  assert.match(await editorText(page), /^200,.*\r\n-1\r\n300,.*\r\n-1\r\n400,.*\r\n-1\r\n$/s);
  // Each move that changed the order is one edit.
  for (const want of undoTo.reverse()) {
    await page.click('#editor-undo');
    assert.deepEqual([await order(), await shown()], want);
  }
  await page.click('#editor-redo');
  assert.deepEqual([await order(), await shown()], [[200, 400, 300], '2']);
  assert.deepEqual(page.errors, []);
  await page.close();
});
