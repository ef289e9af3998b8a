// Scales the 640 x 200 picture to the canvas's own size without blur, as the
// desktop window does: up by whole factors with nearest neighbour (to the
// first multiple at or above the size shown), then linear down to the size
// shown. Every screen pixel becomes an even block, and a seam between two
// blocks shows at most one output pixel blended from the two.
//
// The result is computed directly, one output row from at most two
// horizontally scaled source rows, and only the output pixels that depend on a
// changed source pixel are written: per source row, the span of columns that
// changed. Pixels are 32-bit words of RGBA bytes (as a Uint32Array over
// ImageData's bytes); the blend keeps each byte apart, whatever the order.

// One output position along an axis: source index a, and the share (0..256)
// of the next source index b blended in.
export function scaleTaps(src, dst) {
  const a = new Int32Array(Math.max(dst, 0));
  const b = new Int32Array(Math.max(dst, 0));
  const weightB = new Int32Array(Math.max(dst, 0));
  if (src <= 0 || dst <= 0) return { a, b, weightB };
  // The whole factor that reaches or passes the final size: the linear step
  // then only shrinks, so a seam is never blended over more than one pixel.
  const k = Math.max(1, Math.ceil(dst / src));
  const m = src * k;
  for (let i = 0; i < dst; ++i) {
    if (m === dst) {
      a[i] = b[i] = Math.floor(i / k);
      continue;
    }
    // Linear from m to dst, sampling at pixel centres (as a texture filter does).
    const u = Math.max(0, ((i + 0.5) * m) / dst - 0.5);
    const j0 = Math.min(Math.floor(u), m - 1);
    const j1 = Math.min(j0 + 1, m - 1);
    let ta = Math.floor(j0 / k), tb = Math.floor(j1 / k);
    let w = ta === tb ? 0 : Math.min(256, Math.max(0, Math.round((u - j0) * 256)));
    if (w === 256) {
      ta = tb;
      w = 0;
    }
    if (w === 0) tb = ta;
    a[i] = ta;
    b[i] = tb;
    weightB[i] = w;
  }
  return { a, b, weightB };
}

// Blends two pixels byte by byte; weightB 0..256. The alpha byte comes out 0xFF.
export function blend(p, q, weightB) {
  const v = 256 - weightB;
  const rb = ((((p & 0xff00ff) * v + (q & 0xff00ff) * weightB) >>> 8) & 0xff00ff);
  const g = ((((p & 0x00ff00) * v + (q & 0x00ff00) * weightB) >>> 8) & 0x00ff00);
  return (rb | g | 0xff000000) >>> 0;
}

export class SharpScaler {
  constructor(srcW, srcH) {
    this.srcW = srcW;
    this.srcH = srcH;
    this.dstW = 0;
    this.dstH = 0;
    this.spanFirst = new Int32Array(srcH); // per source row, the output columns redone in this draw
    this.spanLast = new Int32Array(srcH);
  }

  // Prepares for an output of dstW x dstH pixels.
  resize(dstW, dstH) {
    if (dstW === this.dstW && dstH === this.dstH) return;
    this.dstW = dstW;
    this.dstH = dstH;
    this.x = scaleTaps(this.srcW, dstW);
    this.y = scaleTaps(this.srcH, dstH);
    // Per source column, the output columns that use it (one run: the taps
    // only grow from left to right).
    this.colFirst = new Int32Array(this.srcW).fill(dstW);
    this.colLast = new Int32Array(this.srcW);
    for (let x = 0; x < dstW; ++x) {
      for (const c of [this.x.a[x], this.x.b[x]]) {
        this.colFirst[c] = Math.min(this.colFirst[c], x);
        this.colLast[c] = Math.max(this.colLast[c], x + 1);
      }
    }
    this.hrows = new Uint32Array(this.srcH * dstW); // each source row scaled horizontally
  }

  // Scales source columns first[y] to last[y] - 1 of each source row y (all
  // of them when `all`) and writes every output pixel that depends on one into
  // `out` (dstW x dstH). Returns the rectangle written, { x, y, w, h }, or null.
  draw(source, first, last, all, out) {
    const { srcW, srcH, dstW, dstH, hrows } = this;
    if (dstW === 0 || dstH === 0) return null;
    const xa = this.x.a, xb = this.x.b, xw = this.x.weightB;
    let any = false;
    for (let y = 0; y < srcH; ++y) {
      const c0 = all ? 0 : Math.max(first[y], 0), c1 = all ? srcW : Math.min(last[y], srcW);
      if (c0 >= c1) {
        this.spanFirst[y] = this.spanLast[y] = 0;
        continue;
      }
      const h0 = this.colFirst[c0], h1 = this.colLast[c1 - 1];
      this.spanFirst[y] = h0;
      this.spanLast[y] = h1;
      if (h0 >= h1) continue;
      any = true;
      const at = y * srcW, row = y * dstW;
      for (let x = h0; x < h1; ++x) {
        const w = xw[x];
        hrows[row + x] = w === 0 ? source[at + xa[x]] : blend(source[at + xa[x]], source[at + xb[x]], w);
      }
    }
    if (!any) return null;
    const ya = this.y.a, yb = this.y.b, yw = this.y.weightB;
    let rx0 = dstW, rx1 = 0, ry0 = -1, ry1 = 0;
    for (let y = 0; y < dstH; ++y) {
      const a = ya[y], b = yb[y];
      let s0 = this.spanFirst[a], s1 = this.spanLast[a];
      const t0 = this.spanFirst[b], t1 = this.spanLast[b];
      if (s0 >= s1) {
        s0 = t0;
        s1 = t1;
      } else if (t0 < t1) {
        s0 = Math.min(s0, t0);
        s1 = Math.max(s1, t1);
      }
      if (s0 >= s1) continue;
      if (ry0 < 0) ry0 = y;
      ry1 = y + 1;
      rx0 = Math.min(rx0, s0);
      rx1 = Math.max(rx1, s1);
      const o = y * dstW, ha = a * dstW, w = yw[y];
      if (w === 0) {
        for (let x = s0; x < s1; ++x) out[o + x] = hrows[ha + x] | 0xff000000;
      } else {
        const hb = b * dstW;
        for (let x = s0; x < s1; ++x) {
          const p = hrows[ha + x], q = hrows[hb + x];
          out[o + x] = p === q ? p | 0xff000000 : blend(p, q, w);
        }
      }
    }
    return { x: rx0, y: ry0, w: rx1 - rx0, h: ry1 - ry0 };
  }
}
