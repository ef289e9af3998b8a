// The course editor's Solve, off the page's thread: this worker loads its own
// copy of the course tool's engine (marevol_studio.js and .wasm, beside the
// page) and answers one message at a time.
//   in:  { text, course, tries, seed }   the file's text and what to solve
//   out: { stage: 'ready' }              the engine is loaded, the search starts
//        { result }                      the engine's answer, as it gives it
//        { error }                       the engine could not be loaded or failed
// The page ends a Solve by ending the worker: the search itself never waits.
/* global createStudio, importScripts */
const site = new URL('../', self.location.href);
let engine = null;

function load() {
  if (!engine) {
    importScripts(new URL('marevol_studio.js', site).href);
    engine = createStudio({ locateFile: (name) => new URL(name, site).href });
  }
  return engine;
}

function solve(m, { text, course, tries, seed }) {
  const bytes = new TextEncoder().encode(text);
  const p = m._malloc(bytes.length + 1);
  m.HEAPU8.set(bytes, p);
  try {
    return JSON.parse(m.UTF8ToString(m._studio_solve(p, bytes.length, course, tries, seed)));
  } finally {
    m._free(p);
  }
}

self.onmessage = async (e) => {
  try {
    const m = await load();
    self.postMessage({ stage: 'ready' });
    self.postMessage({ result: solve(m, e.data) });
  } catch (error) {
    self.postMessage({ error: String(error?.message || error) });
  }
};
