// Runs the course editor's Solve in a worker of its own (solve_worker.js), so
// that the page goes on drawing and answering while the search runs. One
// Solve at a time; cancel() ends the worker at once (a search cannot be
// interrupted from inside), and the next Solve starts a fresh one.
const WORKER_URL = new URL('./solve_worker.js', import.meta.url);

export class SolveRunner {
  constructor() {
    this.worker = null;
    this.pending = null;  // { resolve, reject, onStage } of the Solve running
  }

  running() { return this.pending !== null; }

  // Resolves with the engine's answer, or with null when cancelled; onStage
  // hears 'loading' (the engine is fetched and compiled) and 'searching'.
  solve(job, onStage = () => {}) {
    if (this.pending) return Promise.reject(new Error('a Solve is running already'));
    if (!this.worker) {
      this.worker = new Worker(WORKER_URL);
      this.worker.onmessage = (e) => this.heard(e.data);
      this.worker.onerror = (e) => {
        e.preventDefault();
        this.fail(new Error(e.message || 'the solver stopped'));
      };
    }
    return new Promise((resolve, reject) => {
      this.pending = { resolve, reject, onStage };
      onStage('loading');
      this.worker.postMessage(job);
    });
  }

  heard(m) {
    const p = this.pending;
    if (!p) return;
    if (m.stage === 'ready') {
      p.onStage('searching');
    } else if ('result' in m) {
      this.pending = null;
      p.resolve(m.result);
    } else if ('error' in m) {
      this.fail(new Error(m.error));
    }
  }

  fail(error) {
    const p = this.pending;
    this.end();
    p?.reject(error);
  }

  end() {
    this.worker?.terminate();
    this.worker = null;
    this.pending = null;
  }

  // Ends the Solve running (if any): its promise resolves with null.
  cancel() {
    const p = this.pending;
    if (!p) return false;
    this.end();
    p.resolve(null);
    return true;
  }
}
