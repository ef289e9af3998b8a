// The best times in the page: for each course file (known by the SHA-256 of
// its bytes) and each course in it, the best run of a live session (the
// fewest frames from the course's first frame to its finish, on a tie the
// fewest lives lost), with its date and the recording that proves it, kept
// in the browser's storage under one key:
//   marevol.records  {"<sha256>": {"<course>": {frames, firstFrame, finishFrame, livesLost, date, recording}}}
// A stored value that cannot be read is set aside (under
// marevol.records.damaged) and named in the panel, never fatal.

const KEY = 'marevol.records';
const FRAMES_PER_SECOND = 18.2;
const RECORDING_END = '# session ended in frame ';

export async function sha256Hex(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return [...digest].map((b) => b.toString(16).padStart(2, '0')).join('');
}

export const seconds = (frames) => (frames / FRAMES_PER_SECOND).toFixed(2);

// True when run `a` beats run `b`.
export const beats = (a, b) => a.frames < b.frames || (a.frames === b.frames && a.livesLost < b.livesLost);

function isRun(r) {
  return r && Number.isInteger(r.frames) && r.frames > 0 && Number.isInteger(r.livesLost) && r.livesLost >= 0 &&
    typeof r.date === 'string' && typeof r.recording === 'string';
}

export class Records {
  // `storage`: localStorage (or a stand-in); `tell(text)` names a problem.
  constructor(storage, tell = () => {}) {
    this.storage = storage;
    this.tell = tell;
  }

  all() {
    let text = null;
    try {
      text = this.storage.getItem(KEY);
      if (text === null) return {};
      const all = JSON.parse(text);
      if (all && typeof all === 'object' && !Array.isArray(all)) return all;
      throw new Error('not an object');
    } catch (e) {
      // Set aside, so that nothing of it is lost and new best times can be kept.
      try {
        if (text !== null) this.storage.setItem(`${KEY}.damaged`, text);
        this.storage.removeItem(KEY);
      } catch { /* storage refused: the notice still says so */ }
      this.tell(`The best times kept in this browser were damaged (${e.message || e}); they were set aside as ${KEY}.damaged.`);
      return {};
    }
  }

  // The best runs of one course file, by course number (damaged entries left out).
  list(sha) {
    const file = this.all()[sha] || {};
    return Object.keys(file).map(Number).filter((k) => Number.isInteger(k) && k > 0 && isRun(file[k]))
      .sort((a, b) => a - b).map((course) => ({ course, ...file[course] }));
  }

  // Keeps `run` ({course, frames, firstFrame, finishFrame, livesLost}) when it
  // beats the best; returns { kept, previous }.
  keep(sha, run, recording) {
    const all = this.all();
    const file = all[sha] || {};
    const previous = isRun(file[run.course]) ? file[run.course] : null;
    if (previous && !beats(run, previous)) return { kept: false, previous };
    file[run.course] = {
      frames: run.frames, firstFrame: run.firstFrame, finishFrame: run.finishFrame, livesLost: run.livesLost,
      date: new Date().toISOString().replace(/\.\d+Z$/, 'Z'),
      recording: `${recording}${RECORDING_END}${run.finishFrame}\n`,
    };
    all[sha] = file;
    try {
      this.storage.setItem(KEY, JSON.stringify(all));
    } catch (e) {
      this.tell(`The best time could not be kept: ${e.message || e}`);
      return { kept: false, previous };
    }
    return { kept: true, previous };
  }
}

// The Records panel: the best runs of the course file being played, each
// with a button that watches it.
export class RecordsPanel {
  constructor(root, { records, watch }) {
    this.root = root;
    this.records = records;
    this.watch = watch;
    this.body = root.querySelector('tbody');
    this.empty = root.querySelector('.empty');
    this.sha = '';
  }

  show(sha) {
    this.sha = sha;
    const runs = this.records.list(sha);
    this.body.replaceChildren();
    for (const r of runs) {
      const tr = document.createElement('tr');
      const cells = [String(r.course), `${seconds(r.frames)} s`, String(r.frames), String(r.livesLost), r.date.slice(0, 10)];
      for (const text of cells) {
        const td = document.createElement('td');
        td.textContent = text;
        tr.appendChild(td);
      }
      const td = document.createElement('td');
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = 'Watch';
      b.dataset.course = String(r.course);
      b.addEventListener('click', () => this.watch(r));
      td.appendChild(b);
      tr.appendChild(td);
      this.body.appendChild(tr);
    }
    this.empty.hidden = runs.length > 0;
  }
}
