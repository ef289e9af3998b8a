// Square-wave tones through WebAudio, scheduled on the audio clock: a tone
// that follows the previous one back to back starts exactly where that one
// ends, so a melody keeps its rhythm whatever the page is doing. Browsers
// start sound only after a key or click on the page (unlock); until then
// tones are counted by the game but not heard.

const TONE_LEVEL = 0.12;
const BELL_LEVEL = 0.1;
const FADE = 0.004;      // seconds of ramp at both edges of every tone
const LEAD_IN = 0.03;    // a tone that starts from silence starts this much later
const BELL_HZ = 880;
const BELL_SECONDS = 0.12;

export class Sound {
  constructor({ muted = false } = {}) {
    this.muted = muted;
    this.context = null;
    this.master = null;
    this.nextStart = 0;
    this.listeners = new Set();
  }

  // Called at every key and click: creates or resumes the audio context.
  unlock() {
    if (!this.context) {
      const Context = globalThis.AudioContext || globalThis.webkitAudioContext;
      if (!Context) return;
      this.context = new Context();
      this.master = this.context.createGain();
      this.master.gain.value = this.muted ? 0 : 1;
      this.master.connect(this.context.destination);
    }
    if (this.context.state === 'suspended') this.context.resume().catch(() => {});
  }

  setMuted(muted) {
    this.muted = muted;
    if (this.master) this.master.gain.setValueAtTime(muted ? 0 : 1, this.context.currentTime);
    for (const f of this.listeners) f(muted);
  }

  onMutedChange(f) { this.listeners.add(f); }

  running() { return this.context !== null && this.context.state === 'running'; }

  // A tone of `hz` (0: silence) for `seconds`.
  tone(hz, seconds, backToBack) {
    if (!this.running()) return;
    const now = this.context.currentTime;
    const start = backToBack && this.nextStart > now ? this.nextStart : now + LEAD_IN;
    this.nextStart = start + seconds;
    if (hz > 0) this.square(hz, start, seconds, TONE_LEVEL);
  }

  bell() {
    if (!this.running()) return;
    this.square(BELL_HZ, this.context.currentTime, BELL_SECONDS, BELL_LEVEL);
  }

  square(hz, start, seconds, level) {
    const c = this.context;
    const osc = c.createOscillator();
    osc.type = 'square';
    osc.frequency.value = Math.min(hz, c.sampleRate / 2);
    const gain = c.createGain();
    const fade = Math.min(FADE, seconds / 2);
    const end = start + seconds;
    gain.gain.setValueAtTime(0, start);
    gain.gain.linearRampToValueAtTime(level, start + fade);
    gain.gain.setValueAtTime(level, end - fade);
    gain.gain.linearRampToValueAtTime(0, end);
    osc.connect(gain).connect(this.master);
    osc.start(start);
    osc.stop(end);
  }
}
