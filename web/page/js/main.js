// Starts the page: reads the URL parameters, loads the game, puts the course
// file (and a replay) into its file system, starts the first session and
// offers window.marevol (a public interface: keep its names):
//   status()   {frame, ended, exitStatus, tones}
//   colours()  Uint8Array of the 128 000 colour numbers of the screen now
//   trace()    the JSON Lines trace text, with trace=1
//   editor     the course editor: text(), courses(), findings(), solution(), state()
//   editorReady()  loads the editor's engine if it is not yet; resolves once it is

import { Editor } from './editor.js';
import { Engine } from './engine.js';
import { readParams } from './params.js';
import { Player } from './player.js';
import { Sound } from './sound.js';
import { View } from './view.js';

async function fetchBytes(url, what) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`cannot load the ${what} ${url} (${response.status})`);
  return new Uint8Array(await response.arrayBuffer());
}

async function boot() {
  const settings = readParams(location.search);
  const view = new View(document.getElementById('screen'));
  const sound = new Sound({ muted: settings.mute });
  const engine = new Engine({ view, sound });
  const player = new Player(document.getElementById('player'), { engine, view, sound, settings });
  globalThis.marevol = {
    status: () => engine.status(),
    colours: () => engine.colours(),
    trace: () => engine.trace(),
  };
  // The editor's engine (marevol_studio.*, as large as the game's) is fetched
  // only when the editor is first wanted: its view opened, or editorReady()
  // asked. A visit that only plays fetches the player alone.
  let editorReady = null;
  const wantEditor = () => {
    if (!editorReady) {
      editorReady = editor.start().catch((e) => {
        const text = `The course editor is not available: ${e.message || e}`;
        editor.tell(text);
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
    if (name === 'editor') wantEditor();
  };
  // The editor plays its course as the file marevol.dat, with a replay when given.
  const editor = new Editor(document.getElementById('editor'), {
    play: (courseText, replayText) => {
      engine.writeFile('/marevol.dat', new TextEncoder().encode(courseText));
      if (replayText) engine.writeFile('/tmp/editor-replay.script', new TextEncoder().encode(replayText));
      showView('player');
      player.tell(replayText ? 'Playing the editor\'s course with its solution.' : 'Playing the editor\'s course.');
      player.play(replayText ? '/tmp/editor-replay.script' : '');
    },
  });
  document.getElementById('tab-player').addEventListener('click', () => showView('player'));
  document.getElementById('tab-editor').addEventListener('click', () => showView('editor'));
  globalThis.marevol.editor = editor.api();
  globalThis.marevol.editorReady = () => wantEditor().then(() => true);
  if (settings.problems.length > 0) player.tell(`Not understood, left at the default: ${settings.problems.join(', ')}.`);
  try {
    const [course, replay] = await Promise.all([
      fetchBytes(settings.course || 'marevol.dat', 'course file'),
      settings.replay ? fetchBytes(settings.replay, 'replay') : null,
      engine.load(),
    ]);
    engine.writeFile('/marevol.dat', course);
    if (replay) engine.writeFile('/tmp/replay.script', replay);
    player.play(replay ? '/tmp/replay.script' : '');
  } catch (e) {
    player.showNotice(String(e.message || e));
    throw e;
  }
}

boot();
