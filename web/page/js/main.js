// Starts the page: reads the URL parameters, loads the game, puts the course
// file (and a replay) into its file system, starts the first session and
// offers window.marevol (a public interface: keep its names):
//   status()   {frame, ended, exitStatus, tones}
//   colours()  Uint8Array of the 128 000 colour numbers of the screen now
//   trace()    the JSON Lines trace text, with trace=1
//   editor     the course editor: text(), courses(), findings(), solution(), state()
//   editorReady()  loads the editor's engine if it is not yet; resolves once it is
//   shareLink({recording})  the share link of the course file (records_wiring.js)
// A share link's fragment (#course=...&recording=..., share.js) gives the
// course file and the run to watch instead of course= and replay=.

import { Engine } from './engine.js';
import { fetchBytes } from './fetching.js';
import { readParams } from './params.js';
import { Player } from './player.js';
import { wireRecords } from './records_wiring.js';
import { readShareFragment } from './share.js';
import { Sound } from './sound.js';
import { keptMute } from './storage.js';
import { View } from './view.js';

async function boot() {
  const settings = readParams(location.search);
  const view = new View(document.getElementById('screen'));
  const sound = new Sound({ muted: settings.mute || keptMute() === true });
  const engine = new Engine({ view, sound });
  const player = new Player(document.getElementById('player'), { engine, view, sound, settings });
  globalThis.marevol = {
    status: () => engine.status(),
    colours: () => engine.colours(),
    trace: () => engine.trace(),
  };
  // The editor (its script, and its engine marevol_studio.*, as large as the
  // game's) is fetched only when the editor is first wanted: its view opened,
  // or editorReady() asked. A visit that only plays fetches the player alone.
  let editor = null;
  let editorReady = null;
  const wantEditor = () => {
    if (!editorReady) {
      editorReady = import('./editor.js').then(async ({ Editor }) => {
        editor = new Editor(document.getElementById('editor'), { play: playFromEditor });
        await editor.start();
      }).catch((e) => {
        const text = `The course editor is not available: ${e.message || e}`;
        editor?.tell(text);
        player.tell(text);
      });
    }
    return editorReady;
  };
  const showView = (name) => {
    for (const v of ['player', 'editor']) {
      document.getElementById(v).hidden = v !== name;
      document.getElementById(`tab-${v}`).setAttribute('aria-selected', String(v === name));
    }
    // The game does not run on unseen behind another view.
    engine.setPaused('view', name !== 'player');
    if (name === 'editor') wantEditor();
  };
  // The editor plays its course as the file marevol.dat, with a replay when given.
  function playFromEditor(courseText, replayText) {
    engine.writeFile('/marevol.dat', new TextEncoder().encode(courseText));
    if (replayText) engine.writeFile('/tmp/editor-replay.script', new TextEncoder().encode(replayText));
    showView('player');
    player.tell(replayText ? 'Playing the editor\'s course with its solution.' : 'Playing the editor\'s course.');
    player.play(replayText ? '/tmp/editor-replay.script' : '');
  }
  document.getElementById('tab-player').addEventListener('click', () => showView('player'));
  document.getElementById('tab-editor').addEventListener('click', () => showView('editor'));
  // window.marevol.editor answers once the editor is loaded (editorReady()).
  globalThis.marevol.editor = new Proxy({}, {
    get(_, name) {
      if (editor) return editor.api()[name];
      return () => { throw new Error('the course editor is not loaded yet: await window.marevol.editorReady()'); };
    },
  });
  globalThis.marevol.editorReady = () => wantEditor().then(() => true);
  wireRecords({ engine, player, api: globalThis.marevol });
  if (settings.problems.length > 0) player.tell(`Refused, the default is used: ${settings.problems.join('; ')}.`);
  // Opened as a file, the page's code, the game and the course file come
  // embedded (marevol-file.js, marevol_single.js): nothing else can be read.
  const embedded = globalThis.MAREVOL_EMBEDDED;
  const defaultCourse = () => (embedded?.['marevol.dat']
    ? Uint8Array.from(atob(embedded['marevol.dat']), (c) => c.charCodeAt(0))
    : fetchBytes('marevol.dat', 'course file', ''));
  if (location.protocol === 'file:') {
    player.tell('Opened as a file: the game plays, and files are opened with the buttons; the course editor, ' +
      'offline keeping and course= / replay= addresses need the site served over http(s).');
  }
  // A damaged share link is named; the default course file is played instead.
  let shared = null;
  let sharedProblem = '';
  try {
    shared = await readShareFragment(location.hash);
  } catch (e) {
    sharedProblem = String(e.message || e);
  }
  try {
    const [course, replay] = await Promise.all([
      shared ? shared.course : settings.course ? fetchBytes(settings.course, 'course file', 'course') : defaultCourse(),
      shared ? shared.recording : settings.replay ? fetchBytes(settings.replay, 'replay', 'replay') : null,
      engine.load(location.protocol === 'file:' ? 'marevol_single.js' : 'marevol.js'),
    ]);
    engine.writeFile('/marevol.dat', course);
    player.restoreKept();
    if (replay) engine.writeFile('/tmp/replay.script', replay);
    player.play(replay ? '/tmp/replay.script' : '');
    if (sharedProblem) player.showNotice(`${sharedProblem}\nThe default course file is played instead.`);
    else if (shared) player.tell(replay ? 'Watching the run of the shared link.' : 'Playing the course file of the shared link.');
  } catch (e) {
    player.showNotice(String(e.message || e));
    throw e;
  }
}

// The service worker keeps the site for offline play (served over http(s) only).
if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
  navigator.serviceWorker.register('sw.js').catch((e) => console.warn(`the site is not kept for offline play: ${e.message || e}`));
}

boot();
