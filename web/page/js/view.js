// The picture on the page: the 640 x 200 screen shown at 4:3 without blur.
// As in the desktop window, the picture is first taken up by whole factors
// with nearest neighbour (to the first multiple at or above the size shown, in
// device pixels) and only the last step to the size shown is smooth: the
// browser scales the canvas's whole-factor picture down to its box.

export const WIDTH = 640;
export const HEIGHT = 200;
// The screenshot: 5 x 12 device pixels per screen pixel, exactly 4:3.
const SHOT_SCALE_X = 5;
const SHOT_SCALE_Y = 12;

export class View {
  constructor(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d', { alpha: false });
    this.source = document.createElement('canvas');
    this.source.width = WIDTH;
    this.source.height = HEIGHT;
    this.sourceContext = this.source.getContext('2d', { alpha: false });
    this.image = this.sourceContext.createImageData(WIDTH, HEIGHT);
    this.pictures = 0;
    this.firstPictureMs = null;
    new ResizeObserver(() => this.fit()).observe(canvas);
    this.fit();
  }

  // The canvas's own size: the whole multiple of the screen at or above the
  // box it is shown in.
  fit() {
    const box = this.canvas.getBoundingClientRect();
    const ratio = globalThis.devicePixelRatio || 1;
    const kx = Math.max(1, Math.ceil((box.width * ratio) / WIDTH - 1e-6));
    const ky = Math.max(1, Math.ceil((box.height * ratio) / HEIGHT - 1e-6));
    if (this.canvas.width !== WIDTH * kx || this.canvas.height !== HEIGHT * ky) {
      this.canvas.width = WIDTH * kx;
      this.canvas.height = HEIGHT * ky;
    }
    this.draw();
  }

  // A new picture: 640 x 200 RGBA bytes, of which rows firstRow to
  // lastRow - 1 changed (the others are as last shown). Only those rows are
  // copied and drawn, as the desktop window does: a race frame changes a few
  // rows around the boat and the panel.
  show(rgba, firstRow = 0, lastRow = HEIGHT) {
    const first = Math.max(0, Math.min(HEIGHT, firstRow | 0));
    const last = Math.max(first, Math.min(HEIGHT, lastRow | 0));
    if (last > first) {
      this.image.data.set(rgba.subarray(first * WIDTH * 4, last * WIDTH * 4), first * WIDTH * 4);
      this.sourceContext.putImageData(this.image, 0, 0, 0, first, WIDTH, last - first);
    }
    if (this.firstPictureMs === null) {
      this.firstPictureMs = performance.now();
      performance.mark('marevol-first-picture');
    }
    this.pictures += 1;
    if (last > first) this.draw(first, last);
  }

  // Draws rows first to last - 1 of the picture (all of it by default) onto
  // the canvas, each screen row onto a whole number of canvas rows.
  draw(first = 0, last = HEIGHT) {
    const ky = this.canvas.height / HEIGHT;
    this.context.imageSmoothingEnabled = false;
    this.context.drawImage(this.source, 0, first, WIDTH, last - first,
      0, first * ky, this.canvas.width, (last - first) * ky);
  }

  // A PNG of the picture as seen (3200 x 2400, exactly 4:3).
  screenshot() {
    const shot = document.createElement('canvas');
    shot.width = WIDTH * SHOT_SCALE_X;
    shot.height = HEIGHT * SHOT_SCALE_Y;
    const c = shot.getContext('2d', { alpha: false });
    c.imageSmoothingEnabled = false;
    c.drawImage(this.source, 0, 0, shot.width, shot.height);
    return new Promise((resolve, reject) =>
      shot.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('no PNG'))), 'image/png'));
  }
}
