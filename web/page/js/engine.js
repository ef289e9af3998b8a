// The game program in the page: loads marevol.js / marevol.wasm and answers
// the calls the program makes into the page (Module.page; see
// platform/web/page.hpp): the clock, the key queue, the picture, the tones,
// the trace and recording buffers, and the sessions the page asks for.
//
// One session is one run of the game from its start to its end. Asking for a
// new one while one runs ends the running one first (the program's next call
// into the page sees stopRequested()).

const SCREEN_PIXELS = 640 * 200;
// The fields of a session by the numbers the program asks for them.
const FIELD_REPLAY = 1, FIELD_COMMAND_LINE = 2, FIELD_FPS = 3, FIELD_FRAMES = 4, FIELD_TRACE = 5, FIELD_ANY_COURSE = 6;
const BUFFER_TRACE = 1, BUFFER_RECORDING = 2;

// Lets the page run once, without the 4 ms that nested timers wait.
const channel = new MessageChannel();
const yielded = [];
channel.port1.onmessage = () => yielded.shift()();
function yieldNow() {
  return new Promise((resolve) => {
    yielded.push(resolve);
    channel.port2.postMessage(0);
  });
}

function concat(chunks) {
  const size = chunks.reduce((n, c) => n + c.length, 0);
  const out = new Uint8Array(size);
  let at = 0;
  for (const c of chunks) {
    out.set(c, at);
    at += c.length;
  }
  return out;
}

export class Engine {
  constructor({ view, sound }) {
    this.view = view;
    this.sound = sound;
    this.keys = [];
    this.stop = false;
    this.session = null;       // the session running or about to run
    this.pending = null;       // the session asked for while another runs
    this.ready = false;        // a session waits for the program to take it
    this.sessionWaiter = null; // resolves the program's waitForSession
    this.listeners = { ended: new Set(), started: new Set(), paused: new Set(), slow: new Set(), lineInput: new Set(), course: new Set() };
    // Why the game stands still now ('hidden', 'background', 'key', 'view'):
    // while any reason holds, the program's yields do not return.
    this.pauses = new Set();
    this.pausedTotalMs = 0;
    this.pausedSinceMs = 0;
    this.resumeWaiters = [];
    this.readingLine = false;
    this.wake = null;          // ends the program's current wait early
    this.resetStatus();
  }

  // Pauses (on) or stops pausing (off) the game for `reason`.
  setPaused(reason, on) {
    const was = this.pauses.size > 0;
    if (on) this.pauses.add(reason);
    else this.pauses.delete(reason);
    const now = this.pauses.size > 0;
    if (!was && now) this.pausedSinceMs = performance.now();
    if (was && !now) {
      this.pausedTotalMs += performance.now() - this.pausedSinceMs;
      this.releaseWaiters();
    }
    for (const f of this.listeners.paused) f([...this.pauses]);
  }

  pausedBy(reason) { return this.pauses.has(reason); }

  releaseWaiters() {
    const waiters = this.resumeWaiters;
    this.resumeWaiters = [];
    for (const w of waiters) w();
  }

  // Resolves at once, or once the game is no longer paused (or is asked to stop).
  whenRunning() {
    if (this.pauses.size === 0 || this.stop) return null;
    return new Promise((resolve) => this.resumeWaiters.push(resolve));
  }

  resetStatus() {
    this.state = { frame: 0, ended: false, exitStatus: null, tones: 0, message: '' };
    this.traceChunks = [];
    this.recordingChunks = [];
    this.traceText = null;
    this.coloursNow = () => null;
  }

  on(event, f) { this.listeners[event].add(f); }

  // Loads the program; resolves once its file system can be written.
  load(scriptUrl = 'marevol.js') {
    return new Promise((resolve, reject) => {
      const engine = this;
      globalThis.Module = {
        page: this.pageCalls(),
        noExitRuntime: true,
        print: (text) => console.log(text),
        printErr: (text) => console.warn(text),
        onAbort: (what) => reject(new Error(`the game stopped: ${what}`)),
        onRuntimeInitialized() {
          engine.FS = globalThis.Module.FS;
          resolve();
        },
      };
      const script = document.createElement('script');
      script.src = scriptUrl;
      script.onerror = () => reject(new Error(`cannot load ${scriptUrl}`));
      document.head.appendChild(script);
    });
  }

  writeFile(path, bytes) { this.FS.writeFile(path, bytes); }

  // Starts a session: { replayPath, commandLine, fps, frames, trace, anyCourse }.
  start(session) {
    if (this.session && !this.state.ended) {
      this.pending = session;
      this.stop = true;
      // A waiting or paused session ends too.
      this.wakeProgram();
      this.releaseWaiters();
      return;
    }
    this.begin(session);
  }

  begin(session) {
    this.resetStatus();
    this.session = session;
    this.stop = false;
    for (const f of this.listeners.started) f(session);
    this.ready = true;
    if (this.sessionWaiter) {
      const w = this.sessionWaiter;
      this.sessionWaiter = null;
      w();
    }
  }

  pushKey(entry) {
    this.keys.push(entry);
    this.wakeProgram();
  }

  // Ends the program's wait early (a key, a new session, a pause ended).
  wakeProgram() { this.wake?.(); }

  status() {
    const s = this.state;
    return { frame: s.frame, ended: s.ended, exitStatus: s.exitStatus, tones: s.tones, paused: [...this.pauses] };
  }

  colours() {
    const now = this.coloursNow();
    const out = new Uint8Array(SCREEN_PIXELS);
    if (now) for (let i = 0; i < SCREEN_PIXELS; ++i) out[i] = now[i] & 15;
    return out;
  }

  trace() {
    if (this.traceText === null) this.traceText = new TextDecoder().decode(concat(this.traceChunks));
    return this.traceText;
  }

  recording() { return concat(this.recordingChunks); }

  // The functions the program calls (platform/web/page.cpp).
  pageCalls() {
    const engine = this;
    return {
      localMsSinceMidnight() {
        const d = new Date();
        return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 + d.getMilliseconds();
      },
      async yieldFor(ms) {
        // A wait ends at its time, or as soon as there is something to look at.
        await (ms > 0 ? new Promise((resolve) => {
          const timer = setTimeout(() => { engine.wake = null; resolve(); }, ms);
          engine.wake = () => { clearTimeout(timer); engine.wake = null; resolve(); };
        }) : yieldNow());
        // While paused, the program stays here: nothing moves, no time passes.
        for (let w = engine.whenRunning(); w; w = engine.whenRunning()) await w;
      },
      pausedMs() {
        return engine.pausedTotalMs + (engine.pauses.size > 0 ? performance.now() - engine.pausedSinceMs : 0);
      },
      slowFrames(seconds) { for (const f of engine.listeners.slow) f(seconds); },
      lineInput(reading) {
        engine.readingLine = reading;
        for (const f of engine.listeners.lineInput) f(reading);
      },
      takeKey() { return engine.keys.length > 0 ? engine.keys.shift() : -1; },
      stopRequested() { return engine.stop; },
      showPicture(rgba, colours, firstRow, lastRow) {
        engine.coloursNow = colours;
        engine.view.show(rgba, firstRow, lastRow);
      },
      frameBegins(frame) { engine.state.frame = frame; },
      playTone(hz, seconds, backToBack) {
        if (hz > 0) engine.state.tones += 1;
        engine.sound.tone(hz, seconds, backToBack);
      },
      bell() { engine.sound.bell(); },
      append(buffer, bytes) {
        if (buffer === BUFFER_TRACE) {
          engine.traceChunks.push(bytes);
          engine.traceText = null;
        } else if (buffer === BUFFER_RECORDING) {
          engine.recordingChunks.push(bytes);
        }
      },
      waitForSession() {
        return new Promise((resolve) => {
          engine.sessionWaiter = () => {
            engine.ready = false;
            resolve();
          };
          if (engine.ready) {
            engine.sessionWaiter = null;
            engine.ready = false;
            resolve();
          }
        });
      },
      sessionText(which) {
        const s = engine.session;
        if (which === FIELD_REPLAY) return s.replayPath || '';
        if (which === FIELD_COMMAND_LINE) return s.commandLine || '';
        return '';
      },
      sessionNumber(which) {
        const s = engine.session;
        if (which === FIELD_FPS) return s.fps;
        if (which === FIELD_FRAMES) return s.frames ?? -1;
        if (which === FIELD_TRACE) return s.trace ? 1 : 0;
        if (which === FIELD_ANY_COURSE) return s.anyCourse ? 1 : 0;
        return 0;
      },
      // A live session finished a course (records.js keeps the best).
      courseFinished(course, firstFrame, finishFrame, livesLost) {
        const run = { course, firstFrame, finishFrame, livesLost, frames: finishFrame - firstFrame + 1 };
        for (const f of engine.listeners.course) f(run);
      },
      sessionEnded(status, message) {
        // The last picture stays readable after the program's screen is gone.
        const last = engine.colours();
        engine.coloursNow = () => last;
        if (engine.pending) {
          const next = engine.pending;
          engine.pending = null;
          engine.begin(next);
          return;
        }
        engine.state.ended = true;
        engine.state.exitStatus = status;
        engine.state.message = message;
        for (const f of engine.listeners.ended) f(status, message);
      },
    };
  }
}
