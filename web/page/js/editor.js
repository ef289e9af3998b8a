// The course editor: a second view of the page beside the player. It shows a
// course strip as the game draws it (the course tool's own picture, from
// marevol_studio.wasm), lets rectangles be drawn, moved and resized with the
// mouse or touch, their colour picked from the 16, and shows the checker's
// findings live. "Play this course" starts the game on it, "Solve" runs the
// course tool's solve in a worker (the page stays alive; Cancel ends it), "Save" downloads the file in the game's
// exact format (CR LF line ends), "Open" loads one.
//
// window.marevol.editor (for tests and embedding): text(), courses(),
// findings(), solution().
//
// Every edit (draw, move, resize, colour, delete, new course, new file) can be
// undone and redone; the work in progress is kept in localStorage and offered
// again on the next visit; Open and New file ask before they replace unsaved
// work.
import { EditHistory } from './edit_history.js';
import { gridDrag, gridPoint } from './grid.js';
import { SolveRunner } from './solve_runner.js';
import { Studio } from './studio.js';

const HEIGHT = 200;
const ASPECT = 2.4;          // the game's pixels are 2.4 times taller than wide
const HANDLE = 6;            // course pixels around a corner that resize
const PASSABLE = new Set([9, 15]);
const PROBE_LANE = [111, 142];  // the rows the bow-up boat's probes span at its start
const START = { x: 300, y: 130 };
const WORK_KEY = 'marevol-editor-work';
const EXACT_FIELDS = ['x1', 'y1', 'x2', 'y2', 'colour'];  // localStorage: the unsaved work in progress

// The file's text: one line per obstacle, -1 after each course, CR LF.
export function courseFileText(courses) {
  let text = '';
  for (const course of courses) {
    for (const o of course) text += `${o.x1},${o.y1},${o.x2},${o.y2},${o.colour}\r\n`;
    text += '-1\r\n';
  }
  return text;
}

// The rectangle spanned by two points, whole pixels, within the screen's rows.
export function spanned(a, b) {
  const clampY = (y) => Math.min(HEIGHT - 1, Math.max(0, Math.round(y)));
  return {
    x1: Math.round(Math.min(a.x, b.x)), y1: clampY(Math.min(a.y, b.y)),
    x2: Math.round(Math.max(a.x, b.x)), y2: clampY(Math.max(a.y, b.y)),
  };
}

// An obstacle moved or resized by (dx, dy) course pixels from `o`: whole
// pixels, and its rows kept within the screen's 0..199 (a rectangle already
// outside them is not pulled further out).
export function dragged(mode, o, dx, dy) {
  const x = Math.round(dx);
  let y = Math.round(dy);
  if (mode === 'move') {
    const top = Math.min(o.y1, o.y2), bottom = Math.max(o.y1, o.y2);
    y = Math.max(Math.min(0, -top), Math.min(Math.max(0, HEIGHT - 1 - bottom), y));
    return { x1: o.x1 + x, x2: o.x2 + x, y1: o.y1 + y, y2: o.y2 + y };
  }
  return { x2: Math.max(o.x1, o.x2 + x), y2: Math.max(o.y1, Math.min(HEIGHT - 1, o.y2 + y)) };
}

const count = (n, what) => `${n} ${what}${n === 1 ? '' : 's'}`;

export class Editor {
  // `play(courseText, replayText)` starts the game on a one-course file (with
  // a replay when one is given).
  constructor(root, { play }) {
    this.root = root;
    this.play = play;
    this.courses = [[]];
    this.current = 0;
    this.colour = 2;
    this.drag = null;
    this.selected = -1;
    this.lastSolution = null;
    this.solvedText = null;  // the course the last solution solved
    this.solver = new SolveRunner();
    this.history = new EditHistory();
    this.savedText = courseFileText(this.courses);  // the text last saved or opened
    this.canvas = root.querySelector('#editor-canvas');
    this.context = this.canvas.getContext('2d', { alpha: false });
    this.findings = root.querySelector('#editor-findings');
    this.stateLine = root.querySelector('#editor-state');
  }

  // Loads the course tool's engine (fetched only now), then makes the view work.
  async start() {
    this.tell('Loading the course editor…');
    this.studio = await Studio.load();
    this.rgbs = Array.from({ length: 16 }, (_, n) => this.studio.rgb(n));
    this.buildPalette();
    this.wire();
    this.refresh();
    this.tell('');
    this.offerKeptWork();
  }

  // The edit state as a text: the courses and the one shown.
  snapshot() { return JSON.stringify({ courses: this.courses, current: this.current }); }
  restore(state) {
    const s = JSON.parse(state);
    this.courses = s.courses;
    this.current = Math.max(0, Math.min(this.courses.length - 1, s.current));
    this.selected = -1;
  }

  // An edit was made from the state `before`: it can be undone, and what
  // depends on the course follows it. Returns whether anything changed.
  edited(before) {
    if (this.snapshot() === before) {
      this.refresh();
      return false;
    }
    this.history.push(before);
    this.changed();
    return true;
  }

  // The courses changed (an edit, an undo or redo, an open): the picture, the
  // findings, the solution's button and the kept work follow.
  changed() {
    this.opened = null;  // the opened file's own findings give way to the live ones
    this.refresh();
    this.keepWork();
    this.showSolution();
  }

  undo() {
    const state = this.history.undo(this.snapshot());
    if (state === null) return;
    this.restore(state);
    this.changed();
  }

  redo() {
    const state = this.history.redo(this.snapshot());
    if (state === null) return;
    this.restore(state);
    this.changed();
  }

  // Applies `f` to the courses as one edit.
  edit(f) {
    const before = this.snapshot();
    f();
    return this.edited(before);
  }

  unsaved() { return this.text() !== this.savedText; }

  keepWork() {
    try {
      if (this.unsaved()) localStorage.setItem(WORK_KEY, JSON.stringify({ text: this.text(), current: this.current }));
      else localStorage.removeItem(WORK_KEY);
    } catch {
      // Storage may be off or full: the work is then only kept in the page.
    }
  }

  // Work kept from an earlier visit is offered, never put in silently.
  offerKeptWork() {
    let kept = null;
    try {
      kept = JSON.parse(localStorage.getItem(WORK_KEY) || 'null');
    } catch {
      kept = null;
    }
    const bar = this.$('#editor-restore');
    if (!kept || typeof kept.text !== 'string' || !bar) return;
    const courses = this.studio.courses(kept.text).length;
    this.$('#editor-restore-text').textContent =
      `Unsaved work from an earlier visit is kept: ${courses} course${courses === 1 ? '' : 's'}.`;
    bar.hidden = false;
    this.keptWork = kept;
  }

  // Takes up the kept work (an edit: it can be undone).
  restoreKeptWork() {
    const kept = this.keptWork;
    this.$('#editor-restore').hidden = true;
    if (!kept) return;
    this.keptWork = null;
    this.edit(() => {
      this.courses = this.readCourses(kept.text);
      this.current = Math.max(0, Math.min(this.courses.length - 1, Number(kept.current) || 0));
      this.selected = -1;
    });
    this.tell('The kept work is back.');
  }

  discardKeptWork() {
    this.keptWork = null;
    this.$('#editor-restore').hidden = true;
    this.keepWork();
  }

  // Asks before unsaved work is replaced.
  mayReplace(what) {
    return !this.unsaved() || window.confirm(`The course file has unsaved changes. ${what} all the same?`);
  }

  // "Play the solution" only for the course the solution solved.
  showSolution() {
    const current = this.lastSolution?.replay && this.solvedText === this.courseText();
    const button = this.$('#editor-play-solution');
    const was = !button.disabled;
    button.disabled = !current;
    if (was && !current) this.tell('The course changed after Solve: solve it again to play a solution.');
  }

  readCourses(text) {
    const read = this.studio.courses(text);
    return read.length > 0 ? read.map((c) => c.map(([x1, y1, x2, y2, colour]) => ({ x1, y1, x2, y2, colour }))) : [[]];
  }

  $(selector) { return this.root.querySelector(selector); }
  course() { return this.courses[this.current]; }
  text() { return courseFileText(this.courses); }
  // This course alone, as a file of its own.
  courseText() { return courseFileText([this.course()]); }
  tell(text) { this.stateLine.textContent = text; }

  css(colour) { return `#${this.rgbs[colour].toString(16).padStart(6, '0')}`; }

  buildPalette() {
    const palette = this.$('#editor-palette');
    for (let n = 0; n < 16; ++n) {
      const b = document.createElement('button');
      b.type = 'button';
      b.dataset.colour = String(n);
      b.style.background = this.css(n);
      b.title = PASSABLE.has(n) ? `colour ${n}: passable, the boat sails through it` : `colour ${n}: solid`;
      b.textContent = PASSABLE.has(n) ? `${n} ~` : String(n);
      b.className = PASSABLE.has(n) ? 'passable' : '';
      b.setAttribute('aria-pressed', String(n === this.colour));
      b.addEventListener('click', () => this.pickColour(n));
      palette.appendChild(b);
    }
  }

  // The colour of the next rectangle drawn, and of the selected one when one
  // was selected (clicked) on purpose.
  pickColour(n) {
    this.colour = n;
    for (const b of this.$('#editor-palette').children) b.setAttribute('aria-pressed', String(Number(b.dataset.colour) === n));
    if (this.selected >= 0 && this.course()[this.selected]) {
      const keep = this.selected;
      this.edit(() => { this.course()[keep].colour = n; });
      this.selected = keep;
      this.draw();
    }
  }

  deleteSelected() {
    if (this.selected < 0 || !this.course()[this.selected]) return;
    const k = this.selected;
    this.edit(() => {
      this.course().splice(k, 1);
      this.selected = -1;
    });
  }

  // Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, Delete removes the selected
  // rectangle: while the editor is shown and no field has the keys.
  onKey(e) {
    if (this.root.hidden) return;
    const t = e.target;
    if (t && (t.tagName === 'INPUT' || t.tagName === 'SELECT' || t.tagName === 'TEXTAREA' || t.isContentEditable)) return;
    const k = e.key.toLowerCase();
    const mod = e.ctrlKey || e.metaKey;
    if (mod && !e.altKey && k === 'z') {
      if (e.shiftKey) this.redo();
      else this.undo();
    } else if (mod && !e.altKey && !e.shiftKey && k === 'y') {
      this.redo();
    } else if (!mod && !e.altKey && (e.key === 'Delete' || e.key === 'Backspace')) {
      this.deleteSelected();
    } else {
      return;
    }
    e.preventDefault();
  }

  // Course coordinates of a pointer event.
  at(e) {
    const box = this.canvas.getBoundingClientRect();
    return {
      x: ((e.clientX - box.left) * this.canvas.width) / box.width,
      y: ((e.clientY - box.top) * this.canvas.height) / box.height,
    };
  }

  // The obstacle under a point, the last drawn first (it is drawn on top).
  hit(p) {
    const c = this.course();
    for (let k = c.length - 1; k >= 0; --k) {
      const o = c[k];
      const x1 = Math.min(o.x1, o.x2), x2 = Math.max(o.x1, o.x2), y1 = Math.min(o.y1, o.y2), y2 = Math.max(o.y1, o.y2);
      if (p.x >= x1 - HANDLE && p.x <= x2 + HANDLE && p.y >= y1 - HANDLE / ASPECT && p.y <= y2 + HANDLE / ASPECT) {
        const corner = Math.abs(p.x - x2) <= HANDLE && Math.abs(p.y - y2) <= HANDLE / ASPECT;
        if (corner || (p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2)) return { index: k, corner };
      }
    }
    return null;
  }

  wire() {
    const c = this.canvas;
    c.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      c.setPointerCapture(e.pointerId);
      const p = this.at(e);
      const h = this.hit(p);
      const before = this.snapshot();
      this.selected = -1;
      if (h) {
        const o = { ...this.course()[h.index] };
        this.drag = { mode: h.corner ? 'resize' : 'move', from: p, original: o, index: h.index, before };
      } else {
        this.drag = { mode: 'draw', from: gridPoint(p, this.gridStep()), to: p, before };
      }
      this.draw();
    });
    c.addEventListener('pointermove', (e) => {
      const p = this.at(e);
      this.$('#editor-pointer').textContent = `x ${Math.round(p.x)}, y ${Math.round(p.y)}`;
      if (!this.drag) return;
      const d = this.drag;
      if (d.mode === 'draw') d.to = gridPoint(p, this.gridStep());
      else Object.assign(this.course()[d.index], dragged(d.mode, d.original, ...this.gridded(d, p)));
      this.draw();
    });
    const end = (e) => {
      if (!this.drag) return;
      const d = this.drag;
      this.drag = null;
      if (d.mode === 'draw') {
        const r = spanned(d.from, gridPoint(this.at(e), this.gridStep()));
        if (r.x2 - r.x1 >= 1 && r.y2 - r.y1 >= 1) {
          // Not selected: the next colour picked is for the next rectangle.
          this.course().push({ ...r, colour: this.colour });
        }
        this.edited(d.before);
      } else if (!this.edited(d.before)) {
        // A click without a move selects the rectangle: a colour picked now
        // recolours it. A move or resize leaves nothing selected.
        this.selected = d.index;
        this.draw();
      }
    };
    c.addEventListener('pointerup', end);
    c.addEventListener('pointercancel', end);

    this.$('#editor-delete').addEventListener('click', () => this.deleteSelected());
    this.$('#editor-undo').addEventListener('click', () => this.undo());
    this.$('#editor-duplicate').addEventListener('click', () => {
      const o = this.course()[this.selected];
      if (!o) return;
      this.edit(() => this.course().push({ ...o, x1: o.x1 + 20, x2: o.x2 + 20 }));
      this.selected = this.course().length - 1;
      this.showExact();
      this.draw();
    });
    this.$('#editor-delete-course').addEventListener('click', () => this.edit(() => {
      this.courses.splice(this.current, 1);
      if (this.courses.length === 0) this.courses.push([]);
      this.current = Math.min(this.current, this.courses.length - 1);
      this.selected = -1;
    }));
    // Typed exact values for the selected rectangle, each an edit.
    for (const field of EXACT_FIELDS) {
      this.$(`#editor-${field}`).addEventListener('change', (e) => {
        const o = this.course()[this.selected];
        const v = Number(e.target.value);
        if (!o || e.target.value.trim() === '' || !Number.isFinite(v)) {
          this.showExact();
          return;
        }
        const keep = this.selected;
        this.edit(() => { this.course()[keep][field] = v; });
        this.selected = keep;
        this.showExact();
        this.draw();
      });
    }
    this.$('#editor-mend').addEventListener('click', () => {
      const o = this.opened;
      if (o?.fixed) this.open(o.fixed, `${o.name}, mended`, { saved: false });
    });
    this.$('#editor-redo').addEventListener('click', () => this.redo());
    this.$('#editor-course-up').addEventListener('click', () => this.moveCourse(-1));
    this.$('#editor-course-down').addEventListener('click', () => this.moveCourse(1));
    this.$('#editor-solve-cancel').addEventListener('click', () => this.cancelSolve());
    document.addEventListener('keydown', (e) => this.onKey(e));
    this.$('#editor-restore-yes').addEventListener('click', () => this.restoreKeptWork());
    this.$('#editor-restore-no').addEventListener('click', () => this.discardKeptWork());
    this.$('#editor-new-file').addEventListener('click', () => {
      if (!this.mayReplace('Start a new file')) return;
      this.edit(() => {
        this.courses = [[]];
        this.current = 0;
        this.selected = -1;
      });
      this.savedText = this.text();
      this.keepWork();
    });
    this.$('#editor-course').addEventListener('change', (e) => {
      this.current = Math.max(0, Math.min(this.courses.length - 1, Number(e.target.value) - 1));
      this.selected = -1;
      this.refresh();
    });
    this.$('#editor-new-course').addEventListener('click', () => this.edit(() => {
      this.courses.push([]);
      this.current = this.courses.length - 1;
      this.selected = -1;
    }));
    this.$('#editor-play').addEventListener('click', () => this.play(this.courseText(), null));
    this.$('#editor-solve').addEventListener('click', () => this.solveNow());
    this.$('#editor-play-solution').addEventListener('click', () => {
      if (this.lastSolution?.replay && this.solvedText === this.courseText()) this.play(this.courseText(), this.lastSolution.replay);
    });
    this.$('#editor-save').addEventListener('click', () => {
      const a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob([this.text()], { type: 'application/octet-stream' }));
      a.download = 'course.dat';
      document.body.appendChild(a);
      a.click();
      a.remove();
      this.savedText = this.text();
      this.keepWork();
    });
    this.$('#editor-open').addEventListener('change', async (e) => {
      const file = e.target.files?.[0];
      e.target.value = '';
      if (!file || !this.mayReplace(`Open ${file.name}`)) return;
      this.open(new TextDecoder('latin1').decode(await file.arrayBuffer()), file.name);
    });
  }

  // Loads a course file's text: its courses as the game reads them. Until the
  // next edit the findings are those of the file as opened (the root cause
  // first), with the mend that `marevol-course fix` makes when one applies.
  open(text, name = 'the file', { saved = true } = {}) {
    const read = this.studio.courses(text);
    this.opened = null;
    this.edit(() => {
      this.courses = this.readCourses(text);
      this.current = 0;
      this.selected = -1;
    });
    if (saved) this.savedText = this.text();
    this.keepWork();
    const report = this.studio.check(text);
    if (report.problems.length > 0) {
      this.opened = { name, report, fixed: this.studio.fix(text) };
      this.showFindings();
    }
    const problems = this.studio.check(text);
    this.tell(`Opened ${name}: ${read.length} course${read.length === 1 ? '' : 's'} as the game reads it` +
      (problems.errors > 0 ? ` (it has ${problems.errors} error${problems.errors === 1 ? '' : 's'}: ` +
        'what follows the first error is not shown)' : '') + '.');
  }

  // The grid's step in course pixels, 0 when the grid is off.
  gridStep() {
    const step = Math.round(Number(this.$('#editor-grid').value));
    return this.$('#editor-snap').checked && step > 1 ? step : 0;
  }

  // The drag of a move or resize from d.from to p, with the corner it carries
  // (the top left one of a move, the bottom right one of a resize) on the grid.
  gridded(d, p) {
    const o = d.original;
    const x = d.mode === 'move' ? Math.min(o.x1, o.x2) : o.x2, y = d.mode === 'move' ? Math.min(o.y1, o.y2) : o.y2;
    const g = gridDrag(x, y, p.x - d.from.x, p.y - d.from.y, this.gridStep());
    return [g.dx, g.dy];
  }

  // Moves the course shown one place earlier (-1) or later (1) in the file.
  moveCourse(step) {
    const k = this.current, j = k + step;
    if (j < 0 || j >= this.courses.length) return;
    this.edit(() => {
      [this.courses[k], this.courses[j]] = [this.courses[j], this.courses[k]];
      this.current = j;
      this.selected = -1;
    });
  }

  // Solves the course shown in the worker; the page shows the stage and the
  // time so far, and can go on being edited (the solution then belongs to
  // the course as it was when Solve was pressed).
  async solveNow() {
    if (this.solver.running()) return;
    const tries = Number(this.$('#editor-tries').value) || 5;
    const solvedText = this.courseText();
    const progress = this.$('#editor-solve-progress');
    const started = performance.now();
    let stage = 'loading';
    const show = () => {
      const what = stage === 'loading' ? 'starting the solver' : `searching ${tries} wind histor${tries === 1 ? 'y' : 'ies'}`;
      progress.textContent = `${what}, ${((performance.now() - started) / 1000).toFixed(1)} s`;
    };
    this.tell('Solving…');
    this.solving(true);
    show();
    const ticker = setInterval(show, 100);
    let s;
    try {
      s = await this.solver.solve({ text: solvedText, course: 1, tries, seed: 1 }, (now) => {
        stage = now;
        show();
      });
    } catch (e) {
      this.tell(`Solve failed: ${e.message || e}`);
      return;
    } finally {
      clearInterval(ticker);
      this.solving(false);
    }
    if (s) this.solved(s, solvedText);
    else this.tell('Solve cancelled: nothing changed.');
  }

  solving(on) {
    this.$('#editor-solve').disabled = on;
    this.$('#editor-solve-cancel').hidden = !on;
    this.$('#editor-solve-progress').hidden = !on;
  }

  cancelSolve() { this.solver.cancel(); }

  // The solver's answer `s` for the course `solvedText`.
  solved(s, solvedText) {
    this.lastSolution = s;
    this.solvedText = solvedText;
    const c = s.course;
    this.showSolution();
    const since = solvedText === this.courseText() ? '' : ' (The course has changed since: solve it again to play a solution.)';
    if (!c) this.tell('Solve: the course cannot be read (see the findings).');
    else if (c.verdict === 'cannot-be-won') {
      this.tell((c.passage.startFree
        ? `Solve: cannot be won: the water the boat fits in ends at course x ${c.passage.furthestX} ` +
          `(rows ${c.passage.topRow}..${c.passage.bottomRow}).`
        : 'Solve: cannot be won: an obstacle covers the boat at its start.') + since);
    } else if (c.won === 0) {
      this.tell(`Solve: never won in ${c.tries} wind histories.${since}`);
    } else {
      // How hard it is: the room of the roomiest winning line, the share won.
      const room = c.room ? ` Narrowest passage ${count(c.room.rows, 'row')} beyond the probes' span ` +
        `(course x ${c.room.fromX}..${c.room.toX}), ${Math.round(100 * c.share)} % won: ${c.grade}.` : '';
      this.tell(`Solve: won in ${c.won} of ${c.tries} wind histories, median ${c.medianFrames} frames.${room}${since}`);
    }
  }

  refresh() {
    const select = this.$('#editor-course');
    select.replaceChildren(...this.courses.map((_, k) => {
      const o = document.createElement('option');
      o.value = String(k + 1);
      o.textContent = `Course ${k + 1} of ${this.courses.length}`;
      return o;
    }));
    select.value = String(this.current + 1);
    this.report = this.studio.check(this.text());
    this.picture = this.studio.paint(this.courseText(), 1);
    this.showFindings();
    this.draw();
  }

  showFindings() {
    const opened = this.opened;
    const r = opened ? opened.report : this.report;
    const items = [];
    if (opened) {
      items.push(['file', `${opened.name} as opened: ${count(r.errors, 'error')}, ${count(r.warnings, 'warning')}` +
        (opened.fixed ? '; "Mend it" makes the mends of marevol-course fix' : '') +
        ' (the courses shown are what the game reads)']);
    }
    const place = (p) => `${opened && p.course > 0 ? `course ${p.course}, ` : ''}line ${p.line}, column ${p.column}` +
      `${p.record > 0 ? ` (record ${p.record})` : ''}: `;
    for (const cause of r.causes || []) items.push(['cause', `line ${cause.line}, column ${cause.column}: ${cause.message}`]);
    for (const p of r.problems) {
      if (!opened && p.course !== 0 && p.course !== this.current + 1) continue;
      items.push([p.severity, `${place(p)}${p.message}`]);
    }
    if (items.length === 0) items.push(['ok', 'no problems: the game reads this course as drawn']);
    const mend = this.$('#editor-mend');
    if (mend) mend.hidden = !opened?.fixed;
    this.findings.replaceChildren(...items.map(([kind, text]) => {
      const li = document.createElement('li');
      li.className = kind;
      li.dataset.kind = kind;
      li.textContent = text;
      return li;
    }));
  }

  // The selected rectangle's values in the exact fields (empty and off when
  // none is selected).
  showExact() {
    const o = this.course()[this.selected];
    for (const field of EXACT_FIELDS) {
      const input = this.$(`#editor-${field}`);
      input.disabled = !o;
      input.value = o ? String(o[field]) : '';
    }
  }

  draw() {
    this.showExact();
    const pic = this.picture;
    const width = pic ? pic.width : 640;
    if (this.canvas.width !== width) this.canvas.width = width;
    this.canvas.height = HEIGHT;
    this.canvas.style.width = `${width}px`;
    this.canvas.style.height = `${HEIGHT * ASPECT}px`;
    const g = this.context;
    if (pic) {
      const image = g.createImageData(pic.width, pic.height);
      for (let i = 0; i < pic.colours.length; ++i) {
        const rgb = this.rgbs[pic.colours[i]];
        image.data[4 * i] = rgb >> 16;
        image.data[4 * i + 1] = (rgb >> 8) & 255;
        image.data[4 * i + 2] = rgb & 255;
        image.data[4 * i + 3] = 255;
      }
      g.putImageData(image, 0, 0);
    }
    // The probe lane at the start and the start itself.
    g.strokeStyle = 'rgba(255,255,255,0.7)';
    g.lineWidth = 0.5;
    g.setLineDash([4, 3]);
    for (const y of PROBE_LANE) {
      g.beginPath();
      g.moveTo(112, y + 0.5);
      g.lineTo(width, y + 0.5);
      g.stroke();
    }
    g.setLineDash([]);
    g.strokeRect(START.x - 10.5, PROBE_LANE[0] - 0.5, 34, PROBE_LANE[1] - PROBE_LANE[0] + 1);
    // The selection, and the rectangle being drawn.
    const outline = (o, colour) => {
      g.strokeStyle = colour;
      g.lineWidth = 1;
      g.strokeRect(Math.min(o.x1, o.x2) - 0.5, Math.min(o.y1, o.y2) - 0.5, Math.abs(o.x2 - o.x1) + 2, Math.abs(o.y2 - o.y1) + 2);
    };
    if (this.selected >= 0 && this.course()[this.selected]) outline(this.course()[this.selected], '#ffff55');
    if (this.drag && this.drag.mode !== 'draw' && this.course()[this.drag.index]) outline(this.course()[this.drag.index], '#ffffff');
    if (this.drag?.mode === 'draw') {
      const r = spanned(this.drag.from, this.drag.to);
      g.fillStyle = this.css(this.colour);
      g.fillRect(r.x1, r.y1, r.x2 - r.x1 + 1, r.y2 - r.y1 + 1);
    }
  }

  // For tests and embedding.
  api() {
    return {
      text: () => this.text(),
      courses: () => JSON.parse(JSON.stringify(this.courses)),
      findings: () => Array.from(this.findings.children).map((li) => ({ kind: li.dataset.kind, text: li.textContent })),
      solution: () => this.lastSolution,
      state: () => this.stateLine.textContent,
      selected: () => this.selected,
      canUndo: () => this.history.canUndo(),
      canRedo: () => this.history.canRedo(),
      solving: () => this.solver.running(),
    };
  }
}
