// The course editor opening faulty files in headless Chromium: the findings
// of the file as opened, the root cause first, each at its line and column,
// and the mend that marevol-course fix makes, as an edit that can be undone.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { dragCourse, editorText, freshEditor, keys } from './editor_support.mjs';
import { openPage, siteAndBrowser, tempDir, waitInPage } from './support.mjs';

const env = siteAndBrowser();
const findings = (page) => page.evaluate(() => window.marevol.editor.findings());
const course = '110,0,900,40,2\r\n110,170,900,199,2\r\n590,120,630,140,8\r\n-1\r\n';

test('a faulty file opens with its findings, the cause first, and its mend', async () => {
  const page = await openPage(env.browser, { width: 1200, height: 900 });
  await freshEditor(page, `${env.site.url}?mute=1`);
  const dir = tempDir('editor-findings');
  // [name, bytes, the findings' first kinds and texts (after the file's line), the mended text or null]
  const cases = [
    ['LF line ends', course.replaceAll('\r\n', '\n'), [['cause', /^line 1, column 15: the line ends are LF only/]], course],
    ['blank lines at the end', `${course}\r\n  \r\n`,
      [['cause', /^line 5, column 1: the file does not end directly after its last number/]], course],
    ['no -1 at the end', '110,0,900,40,2\r\n',
      [['cause', /^line 1, column 1: the last course is not ended by -1/]], '110,0,900,40,2\r\n-1\r\n'],
    ['a line of six values', '500,10,600,40,2,7\r\n700,150,800,190,6\r\n-1\r\n',
      [['warning', /^course 1, line 1, column 1 \(record 1\): line 1 holds 6 values/],
        ['error', /^course 1, line 2, column 17 \(record 3\): Input past end of file/]], null],
  ];
  for (const [name, bytes, first, mended] of cases) {
    const file = path.join(dir, `${name.replaceAll(' ', '-')}.dat`);
    fs.writeFileSync(file, bytes, 'latin1');
    await (await page.$('#editor-open')).uploadFile(file);
    await waitInPage(page, () => /^Opened /.test(window.marevol.editor.state()), null, { what: `the open of ${name}` });
    const f = await findings(page);
    assert.equal(f[0].kind, 'file', name);
    assert.match(f[0].text, /as opened: \d+ errors?, \d+ warnings?/, name);
    for (const [k, [kind, text]] of first.entries()) {
      assert.equal(f[k + 1].kind, kind, `${name}: finding ${k + 1}: ${f[k + 1].text}`);
      assert.match(f[k + 1].text, text, name);
    }
    const mend = await page.$eval('#editor-mend', (b) => !b.hidden);
    assert.equal(mend, mended !== null, `${name}: the mend is offered`);
    if (mended === null) continue;
    const before = await editorText(page);
    await page.click('#editor-mend');
    assert.equal(await editorText(page), mended, `${name}: mended`);
    assert.equal(await page.$eval("#editor-mend", (b) => b.hidden), true, `${name}: ${JSON.stringify(await findings(page))}`);
    assert.notEqual((await findings(page))[0].kind, 'file', `${name}: the findings of the mended file are live`);
    // (When the game reads the same courses either way, the mend changes
    // only the file, which the editor writes whole anyway.)
    if (before === mended) continue;
    await keys(page, 'Control+z');
    assert.equal(await editorText(page), before, `${name}: the mend undone`);
  }
  // A clean file opens with the live findings; an edit gives way to them too.
  const clean = path.join(dir, 'clean.dat');
  fs.writeFileSync(clean, course);
  await (await page.$('#editor-open')).uploadFile(clean);
  await waitInPage(page, () => /^Opened clean/.test(window.marevol.editor.state()), null, { what: 'the clean open' });
  assert.deepEqual((await findings(page)).map((x) => x.kind), ['ok']);
  await dragCourse(page, [290, 120], [320, 140]);
  const live = await findings(page);
  assert.equal(live[0].kind, 'warning');
  assert.match(live[0].text, /^line 4, column 1 \(record 4\): obstacle 4 .* covers the probe point/);
  assert.deepEqual(page.errors, []);
  await page.close();
});
