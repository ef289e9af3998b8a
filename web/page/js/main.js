// Starts the page: reads the URL parameters, loads the game, puts the course
// file (and a replay) into its file system, starts the first session and
// offers window.marevol (a public interface: keep its names):
//   status()   {frame, ended, exitStatus, tones}
//   colours()  Uint8Array of the 128 000 colour numbers of the screen now
//   trace()    the JSON Lines trace text, with trace=1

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
