// Best times and share links in the page, in headless Chromium: a live
// session's finished course is kept in the browser's storage and listed in
// the Records panel, watched from there, kept over a reload; share links carry
// the course file (and a run), with query parameters before the fragment; a
// damaged link is named in a notice.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { keepInMidWater, openPage, REPO, sailClear, shareLinkOf, siteAndBrowser, waitInPage } from './support.mjs';

const env = siteAndBrowser();
// One short course: the boat, turned right with the motor on, passes its end
// in about 150 frames, whatever the wind.
const SHORT = '500,0,501,1,9\r\n-1\r\n';

const firstPicture = (page) => waitInPage(page, () => performance.getEntriesByName('marevol-first-picture').length > 0,
  null, { what: 'the first picture' });

// Shift ends the title; pressed again until the race runs (the page may not
// have taken the first one yet).
async function endTitle(page) {
  for (let i = 0; i < 50 && (await page.evaluate(() => window.marevol.status().frame)) === 0; ++i) {
    await page.keyboard.press('Shift');
    await new Promise((r) => setTimeout(r, 200));
  }
}

const crashCount = (page) => page.evaluate(() => window.marevol.trace().split('"event":"crash"').length - 1);

test('a live course is kept, listed, watched and kept over a reload', async () => {
  const page = await openPage(env.browser);
  await page.goto(env.site.url);
  await firstPicture(page);
  const link = await shareLinkOf(page, SHORT);
  const [base, fragment] = link.split('#');
  // Left to the live wind the boat may drift into a crash, so it is turned
  // right with the motor on, and again after any crash that still comes (a
  // loaded machine may take the keys late; after a crash the boat starts
  // again bow up, the motor off). Six crashes end the game, which keeps
  // nothing: it is played again, up to three times.
  let row = null;
  for (let attempt = 0; attempt < 3 && !row; ++attempt) {
    await page.goto(`${base}?trace=1#${fragment}`);
    await firstPicture(page);
    await endTitle(page);
    for (let over = false; !row && !over;) {
      const crashes = await crashCount(page);
      await sailClear(page);
      const stop = keepInMidWater(page);
      let seen;
      try {
        seen = await waitInPage(page, (n) => {
          const r = document.querySelector('#records tbody tr');
          if (r) return { row: [...r.querySelectorAll('td')].map((td) => td.textContent) };
          const t = window.marevol.trace();
          if (t.includes('"event":"gameover"') && !t.includes('"end":"complete"')) return { over: true };
          return t.split('"event":"crash"').length - 1 > n ? { crashed: true } : null;
        }, crashes, { what: 'a row in the Records panel, a crash or a game over' });
      } finally {
        await stop();
      }
      row = seen.row ?? null;
      over = seen.over ?? false;
      // After a crash, its wait ends and the race runs again before the keys.
      if (seen.crashed) await waitInPage(page, () => window.marevol.trace().split('"event":"crash"').at(-1).split('{"frame"').length > 3,
        null, { what: 'the race after the crash' });
    }
  }
  assert.ok(row, 'three live sessions, none of which reached the finish');
  const trace = await page.evaluate(() => window.marevol.trace());
  const finish = trace.split('\n').filter((l) => l.includes('"end":"complete"')).map((l) => JSON.parse(l).frame)[0];
  assert.equal(row[0], '1');
  assert.equal(row[2], String(finish), 'the frames from the first frame (1) to the finish');
  assert.equal(row[1], `${(finish / 18.2).toFixed(2)} s`);
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('marevol.records')));
  const [sha] = Object.keys(stored);
  assert.match(sha, /^[0-9a-f]{64}$/);
  assert.equal(stored[sha]['1'].frames, finish);
  assert.match(stored[sha]['1'].recording, new RegExp(`# session ended in frame ${finish}\\n$`));

  // Watching it replays the run to its finish: the same frames.
  await page.evaluate(() => document.querySelector('#records tbody button').click());
  await waitInPage(page, () => window.marevol.status().ended, null, { what: 'the watched run to end' });
  const watched = await page.evaluate(() => window.marevol.trace());
  assert.ok(watched.includes(`{"frame":${finish},`) && watched.includes('"end":"complete"'), 'the watched run finishes');

  // Kept over a reload (the panel of the same course file).
  await page.reload();
  await firstPicture(page);
  await waitInPage(page, () => document.querySelectorAll('#records tbody tr').length === 1, null, { what: 'the kept row' });

  // A damaged store is set aside and named, never fatal.
  await page.evaluate(() => localStorage.setItem('marevol.records', '{not json'));
  await page.reload();
  await firstPicture(page);
  const told = await waitInPage(page, () => {
    const t = document.getElementById('state').textContent;
    return t.includes('damaged') ? t : null;
  }, null, { what: 'the note about the damaged store' });
  assert.match(told, /set aside as marevol\.records\.damaged/);
  assert.equal(await page.evaluate(() => localStorage.getItem('marevol.records.damaged')), '{not json');
  await page.close();
});

test('share links: the default course file is short, a run is watched, a damaged link is named', async () => {
  const page = await openPage(env.browser);
  await page.goto(`${env.site.url}?trace=1`);
  await firstPicture(page);
  const plain = await page.evaluate(() => window.marevol.shareLink());
  assert.ok(plain.length < 2000, `${plain.length} characters`);
  assert.match(plain, /\?trace=1#course=[A-Za-z0-9_-]+$/, 'the query stays before the fragment');
  console.log(`share link of the default course file: ${plain.length} characters`);

  // A link with the run just played: opening it watches the same run.
  await endTitle(page);
  await waitInPage(page, () => window.marevol.status().frame >= 20, null, { what: 'frame 20' });
  await page.keyboard.press('Escape');
  await waitInPage(page, () => window.marevol.status().ended, null, { what: 'the end' });
  const played = await page.evaluate(() => window.marevol.trace());
  const withRun = await page.evaluate(() => window.marevol.shareLink({ recording: true }));
  assert.match(withRun, /#course=[A-Za-z0-9_-]+&recording=[A-Za-z0-9_-]+$/);
  await page.goto('about:blank');
  await page.goto(withRun.replace('?trace=1', '?trace=1&fps=0'));
  await waitInPage(page, () => window.marevol.status().ended, null, { what: 'the shared run to end' });
  assert.equal(await page.evaluate(() => window.marevol.trace()), played, 'the shared run gives the same trace');

  // The course file of a link is the one played.
  const course = fs.readFileSync(path.join(REPO, 'data/marevol.dat'));
  assert.equal(await page.evaluate(() => window.marevol.shareLink()).then((l) => l.split('#')[1]),
    plain.split('#')[1], `the link's course file is the default one (${course.length} bytes)`);

  // Damaged and cut links: a notice names them, the default course file plays.
  for (const broken of [plain.slice(0, plain.length - 40), plain.replace('#course=', '#course=%%%'), `${plain}&recording=AAAA`]) {
    await page.goto('about:blank');
    await page.goto(broken);
    const notice = await waitInPage(page, () => {
      const n = document.getElementById('notice');
      return n.hidden ? null : n.textContent;
    }, null, { what: 'a notice' });
    assert.match(notice, /The link is damaged/);
    assert.match(notice, /default course file is played instead/);
  }
  await page.close();
});
