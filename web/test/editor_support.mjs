// What the editor's Chromium tests share: course pixels on the editor's
// canvas, drags and clicks there, and the editor's state.
import { waitInPage } from './support.mjs';

// The page position of course pixel (x, y) on the editor's canvas.
export async function spot(page, x, y) {
  const box = await page.evaluate(() => {
    const c = document.getElementById('editor-canvas');
    const r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, sx: r.width / c.width, sy: r.height / c.height };
  });
  return { x: box.left + (x + 0.2) * box.sx, y: box.top + (y + 0.2) * box.sy };
}

export async function dragCourse(page, from, to) {
  const a = await spot(page, from[0], from[1]);
  const b = await spot(page, to[0], to[1]);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps: 6 });
  await page.mouse.up();
}

export const clickCourse = (page, at) => dragCourse(page, at, at);

export const findingKinds = (page) => page.evaluate(() => window.marevol.editor.findings().map((f) => f.kind));
export const findingTexts = (page) =>
  page.evaluate(() => window.marevol.editor.findings().map((f) => f.text).join('\n'));
export const editorText = (page) => page.evaluate(() => window.marevol.editor.text());
export const editorCourses = (page) => page.evaluate(() => window.marevol.editor.courses());

// The page at `url` with the editor shown and nothing kept from earlier visits.
export async function freshEditor(page, url) {
  await page.goto(url);
  await page.evaluate(() => localStorage.clear());
  await page.evaluate(() => window.marevol.editorReady());
  await page.click('#tab-editor');
  await waitInPage(page, () => document.querySelectorAll('#editor-palette button').length === 16, null,
    { what: 'the editor' });
}

export const pickColour = (page, n) => page.click(`#editor-palette button[data-colour="${n}"]`);

export async function keys(page, combo) {
  const parts = combo.split('+');
  const key = parts.pop();
  for (const m of parts) await page.keyboard.down(m);
  await page.keyboard.press(key);
  for (const m of parts.reverse()) await page.keyboard.up(m);
}
