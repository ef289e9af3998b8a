// Ties the best times and the share links to the page: the Records panel
// follows the course file being played, a live session's finished courses
// are kept, a Record's Watch button plays its recording, and the Share
// buttons (the player's and the editor's) give a link.
//   window.marevol.shareLink({recording})  resolves to the link of the course
//   file being played, with the recording of the run just played when asked.

import { Records, RecordsPanel, seconds, sha256Hex } from './records.js';
import { shareLink } from './share.js';

const WATCH_PATH = '/tmp/record.script';

function memoryStorage() {
  const items = new Map();
  return {
    getItem: (k) => (items.has(k) ? items.get(k) : null),
    setItem: (k, v) => items.set(k, String(v)),
    removeItem: (k) => items.delete(k),
  };
}

export function wireRecords({ engine, player, api }) {
  const text = (bytes) => new TextDecoder().decode(bytes);
  // Without storage (a page that may keep nothing) the best times last for the visit.
  let storage = null;
  try {
    storage = globalThis.localStorage;
  } catch { /* refused */ }
  const records = new Records(storage || memoryStorage(), (t) => player.tell(t));
  let sha = '';
  let live = false;
  const panel = new RecordsPanel(document.getElementById('records'), {
    records,
    watch: (r) => {
      engine.writeFile(WATCH_PATH, new TextEncoder().encode(r.recording));
      player.tell(`Watching the best run of course ${r.course}: ${seconds(r.frames)} s.`);
      player.showNotice('');
      engine.start({ ...player.session(WATCH_PATH), frames: r.finishFrame });
    },
  });
  // Beside the picture where there is room; on a narrow screen after the key
  // help, so that the picture and its buttons stay in view.
  const aside = document.getElementById('records');
  const row = aside.parentElement;
  const narrow = globalThis.matchMedia?.('(max-width: 900px)');
  const place = () => {
    if (narrow?.matches) document.getElementById('player').appendChild(aside);
    else row.appendChild(aside);
  };
  place();
  narrow?.addEventListener?.('change', place);
  const courseBytes = () => engine.FS.readFile('/marevol.dat');
  // Each session: the course file it plays is the one whose best times show.
  let shown = Promise.resolve();
  engine.on('started', (session) => {
    live = !session.replayPath;
    const bytes = courseBytes();
    shown = sha256Hex(bytes).then((h) => {
      sha = h;
      panel.show(sha);
    }, (e) => {
      sha = '';
      player.tell(`Best times cannot be kept here: ${e.message || e}`);
    });
  });
  engine.on('course', async (run) => {
    if (!live) return;
    await shown;
    if (!sha) return;
    const { kept, previous } = records.keep(sha, run, text(engine.recording()));
    panel.show(sha);
    const lives = run.livesLost > 0 ? `, ${run.livesLost} ${run.livesLost === 1 ? 'life' : 'lives'} lost` : '';
    const best = kept ? (previous ? ', a new best' : ', the first best time') : `, best ${seconds(previous.frames)} s`;
    player.tell(`Course ${run.course}: ${seconds(run.frames)} s (${run.frames} frames${lives})${best}.`);
  });

  api.shareLink = ({ recording = false } = {}) => shareLink(courseBytes(), recording ? engine.recording() : null);
  const showLink = (output, link) => {
    const field = output.querySelector('input');
    field.value = link;
    output.hidden = false;
    field.select();
    navigator.clipboard?.writeText(link).catch(() => {});
  };
  document.getElementById('share').addEventListener('click', async () => {
    const recording = document.getElementById('share-recording').checked;
    const link = await api.shareLink({ recording });
    showLink(document.getElementById('share-output'), link);
    player.tell(`The link (${link.length} characters) holds the course file${recording ? ' and the run just played' : ''}; it is copied.`);
  });
  document.getElementById('editor-share').addEventListener('click', async () => {
    const link = await shareLink(new TextEncoder().encode(api.editor.text()));
    showLink(document.getElementById('editor-share-output'), link);
  });
}
