// The course editor: a second view of the page beside the player. It shows a
// course strip as the game draws it (the course tool's own picture, from
// marevol_studio.wasm), lets rectangles be drawn, moved and resized with the
// mouse or touch, their colour picked from the 16, and shows the checker's
// findings live. "Play this course" starts the game on it, "Solve" runs the
// course tool's solve in the page, "Save" downloads the file in the game's
// exact format (CR LF line ends), "Open" loads one.
//
// window.marevol.editor (for tests and embedding): text(), courses(),
// findings(), solution().

const HEIGHT = 200;
const ASPECT = 2.4;          // the game's pixels are 2.4 times taller than wide
const HANDLE = 6;            // course pixels around a corner that resize
const PASSABLE = new Set([9, 15]);
const PROBE_LANE = [111, 142];  // the rows the bow-up boat's probes span at its start
const START = { x: 300, y: 130 };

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

class Studio {
  static async load(url = 'marevol_studio.js') {
    await new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = url;
      script.onload = resolve;
      script.onerror = () => reject(new Error(`cannot load ${url}`));
      document.head.appendChild(script);
    });
    return new Studio(await globalThis.createStudio());
  }

  constructor(module) { this.m = module; }

  // Calls f(pointer, length) with the bytes in the module's memory.
  withBytes(text, f) {
    const bytes = new TextEncoder().encode(text);
    const p = this.m._malloc(bytes.length + 1);
    this.m.HEAPU8.set(bytes, p);
    try { return f(p, bytes.length); } finally { this.m._free(p); }
  }

  check(text) { return JSON.parse(this.withBytes(text, (p, n) => this.m.UTF8ToString(this.m._studio_check(p, n)))); }
  courses(text) { return JSON.parse(this.withBytes(text, (p, n) => this.m.UTF8ToString(this.m._studio_courses(p, n)))); }
  solve(text, course, tries, seed) {
    return JSON.parse(this.withBytes(text, (p, n) => this.m.UTF8ToString(this.m._studio_solve(p, n, course, tries, seed))));
  }
  // {width, height, colours} of course K, or null.
  paint(text, course) {
    return this.withBytes(text, (p, n) => {
      const at = this.m._studio_paint(p, n, course);
      if (!at) return null;
      const width = this.m._studio_picture_width(), height = this.m._studio_picture_height();
      return { width, height, colours: this.m.HEAPU8.slice(at, at + width * height) };
    });
  }
  rgb(colour) { return this.m._studio_display_rgb(colour); }
}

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

  pickColour(n) {
    this.colour = n;
    for (const b of this.$('#editor-palette').children) b.setAttribute('aria-pressed', String(Number(b.dataset.colour) === n));
    if (this.selected >= 0) {
      this.course()[this.selected].colour = n;
      this.refresh();
    }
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
      if (h) {
        this.selected = h.index;
        const o = { ...this.course()[h.index] };
        this.drag = { mode: h.corner ? 'resize' : 'move', from: p, original: o };
      } else {
        this.selected = -1;
        this.drag = { mode: 'draw', from: p, to: p };
      }
      this.draw();
    });
    c.addEventListener('pointermove', (e) => {
      if (!this.drag) return;
      const p = this.at(e);
      const d = this.drag;
      if (d.mode === 'draw') d.to = p;
      else {
        const o = this.course()[this.selected];
        const dx = Math.round(p.x - d.from.x), dy = Math.round(p.y - d.from.y);
        if (d.mode === 'move') Object.assign(o, { x1: d.original.x1 + dx, x2: d.original.x2 + dx, y1: d.original.y1 + dy, y2: d.original.y2 + dy });
        else Object.assign(o, { x2: Math.max(d.original.x1, d.original.x2 + dx), y2: Math.max(d.original.y1, d.original.y2 + dy) });
      }
      this.draw();
    });
    const end = (e) => {
      if (!this.drag) return;
      const d = this.drag;
      this.drag = null;
      if (d.mode === 'draw') {
        const r = spanned(d.from, this.at(e));
        if (r.x2 - r.x1 >= 1 && r.y2 - r.y1 >= 1) {
          // Not selected: the next colour picked is for the next rectangle.
          this.course().push({ ...r, colour: this.colour });
        }
      }
      this.refresh();
    };
    c.addEventListener('pointerup', end);
    c.addEventListener('pointercancel', end);

    this.$('#editor-delete').addEventListener('click', () => {
      if (this.selected < 0) return;
      this.course().splice(this.selected, 1);
      this.selected = -1;
      this.refresh();
    });
    this.$('#editor-course').addEventListener('change', (e) => {
      this.current = Math.max(0, Math.min(this.courses.length - 1, Number(e.target.value) - 1));
      this.selected = -1;
      this.refresh();
    });
    this.$('#editor-new-course').addEventListener('click', () => {
      this.courses.push([]);
      this.current = this.courses.length - 1;
      this.selected = -1;
      this.refresh();
    });
    this.$('#editor-play').addEventListener('click', () => this.play(this.courseText(), null));
    this.$('#editor-solve').addEventListener('click', () => this.solveNow());
    this.$('#editor-play-solution').addEventListener('click', () => {
      if (this.lastSolution?.replay) this.play(this.courseText(), this.lastSolution.replay);
    });
    this.$('#editor-save').addEventListener('click', () => {
      const a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob([this.text()], { type: 'application/octet-stream' }));
      a.download = 'course.dat';
      document.body.appendChild(a);
      a.click();
      a.remove();
    });
    this.$('#editor-open').addEventListener('change', async (e) => {
      const file = e.target.files?.[0];
      e.target.value = '';
      if (!file) return;
      this.open(new TextDecoder('latin1').decode(await file.arrayBuffer()), file.name);
    });
  }

  // Loads a course file's text: its courses as the game reads them.
  open(text, name = 'the file') {
    const read = this.studio.courses(text);
    this.courses = read.length > 0
      ? read.map((c) => c.map(([x1, y1, x2, y2, colour]) => ({ x1, y1, x2, y2, colour })))
      : [[]];
    this.current = 0;
    this.selected = -1;
    this.refresh();
    const problems = this.studio.check(text);
    this.tell(`Opened ${name}: ${read.length} course${read.length === 1 ? '' : 's'} as the game reads it` +
      (problems.errors > 0 ? ` (it has ${problems.errors} error${problems.errors === 1 ? '' : 's'}: ` +
        'what follows the first error is not shown)' : '') + '.');
  }

  solveNow() {
    const tries = Number(this.$('#editor-tries').value) || 5;
    this.tell('Solving…');
    // Let the page show the line before the search takes the thread.
    setTimeout(() => {
      const s = this.studio.solve(this.courseText(), 1, tries, 1);
      this.lastSolution = s;
      const c = s.course;
      this.$('#editor-play-solution').disabled = !s.replay;
      if (!c) this.tell('Solve: the course cannot be read (see the findings).');
      else if (c.verdict === 'cannot-be-won') {
        this.tell(c.passage.startFree
          ? `Solve: cannot be won: the water the boat fits in ends at course x ${c.passage.furthestX} ` +
            `(rows ${c.passage.topRow}..${c.passage.bottomRow}).`
          : 'Solve: cannot be won: an obstacle covers the boat at its start.');
      } else if (c.won === 0) {
        this.tell(`Solve: never won in ${c.tries} wind histories.`);
      } else {
        this.tell(`Solve: won in ${c.won} of ${c.tries} wind histories, median ${c.medianFrames} frames.`);
      }
    }, 20);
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
    const r = this.report;
    const items = [];
    for (const cause of r.causes || []) items.push(['cause', cause.message]);
    for (const p of r.problems) {
      if (p.course !== 0 && p.course !== this.current + 1) continue;
      items.push([p.severity, `${p.record > 0 ? `record ${p.record}: ` : ''}${p.message}`]);
    }
    if (items.length === 0) items.push(['ok', 'no problems: the game reads this course as drawn']);
    this.findings.replaceChildren(...items.map(([kind, text]) => {
      const li = document.createElement('li');
      li.className = kind;
      li.dataset.kind = kind;
      li.textContent = text;
      return li;
    }));
  }

  draw() {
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
    };
  }
}
