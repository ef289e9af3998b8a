// The player view: the picture, its buttons, the keyboard while the page has
// focus, the course file and replay pickers, downloads and the touch
// controls. Another view (a course editor) can sit beside it in #views and
// share the engine.

import { keyDownMeaning } from './keys.js';
import { TouchControls, wantsTouchControls } from './touch.js';

const REPLAY_PATH = '/tmp/replay.script';

function stamp(date = new Date()) {
  const two = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}${two(date.getMonth() + 1)}${two(date.getDate())}-` +
    `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}`;
}

function download(blob, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

async function fileBytes(input) {
  const file = input.files?.[0];
  input.value = '';
  if (!file) return null;
  return { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) };
}

export class Player {
  // `settings`: the URL parameters (params.js).
  constructor(root, { engine, view, sound, settings }) {
    this.root = root;
    this.engine = engine;
    this.view = view;
    this.sound = sound;
    this.settings = settings;
    this.stage = root.querySelector('#stage');
    this.notice = root.querySelector('#notice');
    this.state = root.querySelector('#state');
    this.wire();
  }

  $(selector) { return this.root.querySelector(selector); }

  // A live session (or a replay) with the page's settings.
  session(replayPath = '') {
    const s = this.settings;
    return { replayPath, commandLine: s.delay, fps: s.fps, frames: s.frames, trace: s.trace };
  }

  play(replayPath = '') {
    this.showNotice('');
    this.engine.start(this.session(replayPath));
    this.stage.focus({ preventScroll: true });
  }

  showNotice(text) {
    this.notice.textContent = text;
    this.notice.hidden = text === '';
  }

  tell(text) { this.state.textContent = text; }

  wire() {
    const { engine, sound } = this;
    // Keys: taken while the page has focus; the page does not scroll.
    document.addEventListener('keydown', (e) => {
      sound.unlock();
      const meaning = keyDownMeaning(e);
      if (!meaning) return;
      if (!meaning.passOn) e.preventDefault();
      if (meaning.action === 'fullscreen') this.toggleFullscreen();
      else if (meaning.action === 'screenshot') this.screenshot();
      else if (meaning.entry !== undefined) {
        // After the end, a new key press (not a held key's repeat) plays again.
        if (!engine.status().ended) engine.pushKey(meaning.entry);
        else if (!e.repeat) this.play();
      }
    });
    document.addEventListener('pointerdown', () => sound.unlock());
    this.stage.addEventListener('pointerdown', () => this.stage.focus({ preventScroll: true }));
    // Buttons give the focus back to the picture, so that Space and Enter
    // reach the game and do not press the button again.
    for (const b of this.root.querySelectorAll('button')) b.addEventListener('click', () => this.stage.focus({ preventScroll: true }));

    const mute = this.$('#mute');
    const showMute = (muted) => {
      mute.setAttribute('aria-pressed', String(muted));
      mute.textContent = muted ? 'Sound: off' : 'Sound: on';
    };
    showMute(sound.muted);
    sound.onMutedChange(showMute);
    mute.addEventListener('click', () => sound.setMuted(!sound.muted));

    this.$('#fullscreen').addEventListener('click', () => this.toggleFullscreen());
    this.$('#screenshot').addEventListener('click', () => this.screenshot());
    this.$('#download-recording').addEventListener('click', () => {
      download(new Blob([engine.recording()], { type: 'text/plain' }), `marevol-${stamp()}.script`);
    });
    this.$('#replay-file').addEventListener('change', async (e) => {
      const f = await fileBytes(e.target);
      if (!f) return;
      engine.writeFile(REPLAY_PATH, f.bytes);
      this.tell(`Watching the replay ${f.name}.`);
      this.play(REPLAY_PATH);
    });
    this.$('#course-file').addEventListener('change', async (e) => {
      const f = await fileBytes(e.target);
      if (!f) return;
      engine.writeFile(`/${f.name}`, f.bytes);
      this.picked = f;
      this.$('#play-course').disabled = false;
      this.tell(`Course file ${f.name} is ready: at the title press F10 and type ${f.name}, or play it now.`);
    });
    this.$('#play-course').addEventListener('click', () => {
      if (!this.picked) return;
      engine.writeFile('/marevol.dat', this.picked.bytes);
      this.tell(`Playing ${this.picked.name}.`);
      this.play();
    });
    this.$('#restart').addEventListener('click', () => this.play());

    engine.on('ended', (status, message) => {
      const text = message ? `${message}\n` : '';
      this.showNotice(`${text}The game has ended (exit status ${status}). Press a key or "Play again".`);
    });

    const touch = new TouchControls(this.$('#touch'), (entry) => {
      sound.unlock();
      if (engine.status().ended) this.play();
      else engine.pushKey(entry);
    });
    touch.show(wantsTouchControls());
    globalThis.addEventListener('blur', () => touch.releaseAll());
  }

  toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else this.stage.requestFullscreen?.().catch(() => {});
  }

  async screenshot() {
    download(await this.view.screenshot(), `marevol-${stamp()}.png`);
  }
}
