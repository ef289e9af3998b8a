// The course tool's engine in the page (marevol_studio.js and .wasm, loaded
// only when the editor is first wanted): the checker, the course's picture,
// the mends of `fix` and the solver, each taking the file's text.
export class Studio {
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
  // The file as `marevol-course fix` mends it, or null when nothing applies.
  fix(text) {
    return this.withBytes(text, (p, n) => {
      const at = this.m._studio_fix(p, n);
      if (!at) return null;
      return new TextDecoder().decode(this.m.HEAPU8.slice(at, at + this.m._studio_fixed_length()));
    });
  }
}
