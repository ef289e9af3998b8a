// The player view: the picture, its buttons, the keyboard while the page has
// focus, the course file and replay pickers, downloads and the touch
// controls. Another view (a course editor) can sit beside it in #views and
// share the engine.

import { Gamepads } from './gamepad.js';
import { entry as keyEntry, keyDownMeaning, KIND_MODIFIER } from './keys.js';
import { ownKeyEntry, OwnKeysPanel } from './own_keys.js';
import { keepCourse, keepKeys, keepMute, keptCourse, keptKeys } from './storage.js';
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
    this.pauseLine = root.querySelector('#paused');
    this.ownKeys = keptKeys();
    this.wire();
  }

  // True when a key should go to the game: the picture has the focus, or
  // the page has it with no control focused. A focused button, field or
  // link keeps its keys (Space and Enter press a button, digits go into a
  // field).
  gameHasFocus() {
    const a = document.activeElement;
    return !a || a === this.stage || a === document.body || a === document.documentElement;
  }

  // A key-down (or controller press) for the game; after the end, a new press
  // plays again. While the Pause key's pause holds, the press ends it and is
  // taken by it.
  give(gameEntry, { repeat = false } = {}) {
    const { engine } = this;
    if (engine.pausedBy('key')) {
      if (!repeat) engine.setPaused('key', false);
      return;
    }
    if (!engine.status().ended) engine.pushKey(gameEntry);
    else if (!repeat) this.play();
  }

  $(selector) { return this.root.querySelector(selector); }

  // A live session (or a replay) with the page's settings.
  session(replayPath = '') {
    const s = this.settings;
    return { replayPath, commandLine: s.delay, fps: s.fps, frames: s.frames, trace: s.trace, anyCourse: !!s.anyCourse };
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
    // Keys: taken while the game has the focus; the page does not scroll.
    document.addEventListener('keydown', (e) => {
      sound.unlock();
      if (!this.gameHasFocus() || e.defaultPrevented) return;
      if (e.key === 'Pause') {
        e.preventDefault();
        if (e.repeat) return;
        // The Pause key pauses until the next key, which it takes.
        engine.setPaused('key', !engine.pausedBy('key'));
        return;
      }
      const meaning = keyDownMeaning(e);
      if (!meaning) return;
      if (!meaning.passOn) e.preventDefault();
      if (meaning.action === 'fullscreen') this.toggleFullscreen();
      else if (meaning.action === 'screenshot') this.screenshot();
      else if (meaning.entry !== undefined) {
        // A modifier alone neither ends the Pause key's pause nor reaches the game meanwhile.
        if (engine.pausedBy('key') && meaning.entry === keyEntry(KIND_MODIFIER, 0)) return;
        const own = engine.readingLine ? undefined : ownKeyEntry(this.ownKeys, e);
        this.give(own ?? meaning.entry, { repeat: e.repeat });
      }
    });
    document.addEventListener('pointerdown', () => sound.unlock());
    this.stage.addEventListener('pointerdown', () => this.stage.focus({ preventScroll: true }));
    // A button clicked with the mouse or a finger gives the focus back to the
    // picture, so that the keys reach the game; pressed from the keyboard, it
    // keeps the focus (Tab goes on from there).
    for (const b of this.root.querySelectorAll('.toolbar button')) {
      b.addEventListener('click', (e) => {
        if (e.detail > 0) this.stage.focus({ preventScroll: true });
      });
    }

    engine.on('paused', (reasons) => this.showPaused(reasons));
    // The race stands still while the page is hidden or the window is in the
    // background, as the desktop window's does.
    document.addEventListener('visibilitychange', () => engine.setPaused('hidden', document.visibilityState === 'hidden'));
    globalThis.addEventListener('blur', () => engine.setPaused('background', true));
    globalThis.addEventListener('focus', () => engine.setPaused('background', false));
    engine.on('slow', (seconds) => {
      this.tell(`Every frame lasts ${seconds >= 3600 ? 'an hour' : `${seconds.toFixed(1)} s`} longer: the delay ` +
        `(delay=${this.settings.delay.trim()}) slows the game; it is not hung.`);
    });

    const mute = this.$('#mute');
    const showMute = (muted) => {
      mute.setAttribute('aria-pressed', String(muted));
      mute.textContent = muted ? 'Sound: off' : 'Sound: on';
    };
    showMute(sound.muted);
    sound.onMutedChange(showMute);
    mute.addEventListener('click', () => {
      sound.setMuted(!sound.muted);
      keepMute(sound.muted);
    });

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
      this.offerCourse(f);
      keepCourse(f.name, f.bytes);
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
      this.give(entry);
    });
    touch.show(wantsTouchControls());
    globalThis.addEventListener('blur', () => touch.releaseAll());

    new OwnKeysPanel(this.$('#own-keys'), this.ownKeys, (keys) => keepKeys(keys));

    // Controllers play while the page is in front (as on the desktop, not in the background).
    this.gamepads = new Gamepads((entry) => {
      if (engine.pausedBy('hidden') || engine.pausedBy('background')) return;
      this.give(entry);
    });
    // Controllers are listened for while the race does not run on (see gamepad.js).
    let lastFrame = -1;
    setInterval(() => {
      const s = engine.status();
      const racing = !s.ended && s.paused.length === 0 && s.frame > 0 && s.frame !== lastFrame;
      lastFrame = s.frame;
      this.gamepads.listen(!racing);
    }, 1000);
  }

  // Once the game's files can be written: the course file opened last time.
  restoreKept() {
    const kept = keptCourse();
    if (!kept) return;
    this.offerCourse(kept);
    this.tell(`Your last course file ${kept.name} is ready: at the title press F10 and type ${kept.name}, or play it now.`);
  }

  // A course file in the game's files, offered to "Play it now" and to F10.
  offerCourse(f) {
    this.engine.writeFile(`/${f.name}`, f.bytes);
    this.picked = f;
    this.$('#play-course').disabled = false;
  }

  // Says outside the picture that (and why) the game is paused.
  showPaused(reasons) {
    const why = {
      hidden: 'the page is hidden; it goes on when the page is shown again',
      background: 'the window is in the background; it goes on when it is back in front',
      key: 'the Pause key; the next key goes on',
      view: 'the course editor is shown; it goes on in the "Play" view',
    };
    const shown = reasons.filter((r) => why[r]).map((r) => why[r]);
    this.pauseLine.textContent = shown.length ? `Paused: ${shown.join('; ')}.` : '';
    this.pauseLine.hidden = shown.length === 0;
  }

  toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else this.stage.requestFullscreen?.().catch(() => {});
  }

  async screenshot() {
    download(await this.view.screenshot(), `marevol-${stamp()}.png`);
  }
}
