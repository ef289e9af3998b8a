#!/usr/bin/env python3
"""Checks pictures of the game window against a headless screen dump.

The dump is the PGM of --dump-screen: 640 x 200 colour numbers 0..15. It is
turned into display colours through the standard RGBI palette, with colour
number 0 showing palette entry 0 (11 once the playfield is drawn).

  window_picture.py exact DUMP PICTURE SX SY
      PICTURE (PNG, or an X window dump from xwd) shows every screen pixel as
      an SX x SY block of exactly its colour.
  window_picture.py any DUMP SX SY PICTURE...
      at least one of the pictures matches as with "exact".
  window_picture.py shape DUMP PICTURE
      PICTURE is the 4:3 window picture of 640 x 480: every pixel has the colour
      of the screen row under its centre, except on a seam between two rows,
      which may show one row blended from the two (never two in a row: the
      picture is crisp, not smoothed); columns are never blended.
  window_picture.py changed PICTURE [BEFORE]
      PICTURE shows something other than black (with BEFORE: differs from
      BEFORE in some pixel). The window tests wait for this before they type,
      since the game has then reached the wait that shows the picture.

Options: --palette0 N (default 11).
Exits 0 when the check holds, 1 with the reason otherwise.
"""
import struct
import sys
import zlib

COLOURS = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170),
    (170, 0, 0), (170, 0, 170), (170, 85, 0), (170, 170, 170),
    (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255),
    (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255),
]
W, H = 640, 200


class Fail(Exception):
    pass


def read_pgm(path):
    data = open(path, 'rb').read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            pos = data.index(b'\n', pos) + 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    if fields[0] != b'P5' or int(fields[1]) != W or int(fields[2]) != H or int(fields[3]) != 15:
        raise Fail(f'{path}: not a 640 x 200 dump with maxval 15')
    pixels = data[pos:pos + W * H]
    if len(pixels) != W * H:
        raise Fail(f'{path}: short dump')
    return pixels


def read_png(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise Fail(f'{path}: not a PNG')
    pos, idat, header = 8, b'', None
    while pos < len(data):
        n, = struct.unpack('>I', data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
    w, h, depth, ctype, _, _, interlace = header
    if depth != 8 or ctype not in (2, 6) or interlace != 0:
        raise Fail(f'{path}: only 8-bit RGB or RGBA PNGs are read')
    bpp = 3 if ctype == 2 else 4
    raw = zlib.decompress(idat)
    stride = w * bpp
    prev = bytearray(stride)
    rows = []
    p = 0
    for _ in range(h):
        f = raw[p]
        line = bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else (b if pb <= pc else c))) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(w)])
        prev = line
    return w, h, rows


def read_xwd(path):
    data = open(path, 'rb').read()
    hdr = struct.unpack('>25I', data[:100])
    (header_size, version, fmt, depth, w, h, _xoff, byte_order, _unit, _bit_order, _pad,
     bits_per_pixel, bytes_per_line, _vclass, rmask, gmask, bmask, _bits_rgb, _cmap,
     ncolors) = hdr[:20]
    if version != 7 or fmt != 2 or bits_per_pixel != 32:
        raise Fail(f'{path}: only 32-bit ZPixmap window dumps are read')
    pos = header_size + ncolors * 12
    order = '<' if byte_order == 0 else '>'

    def channel(v, mask):
        shift = (mask & -mask).bit_length() - 1
        return (v & mask) >> shift

    rows = []
    for y in range(h):
        line = data[pos + y * bytes_per_line:pos + y * bytes_per_line + w * 4]
        values = struct.unpack(f'{order}{w}I', line)
        rows.append([(channel(v, rmask), channel(v, gmask), channel(v, bmask)) for v in values])
    return w, h, rows


def read_picture(path):
    with open(path, 'rb') as f:
        magic = f.read(8)
    return read_png(path) if magic == b'\x89PNG\r\n\x1a\n' else read_xwd(path)


def display(dump, palette0):
    colours = list(COLOURS)
    colours[0] = COLOURS[palette0]
    return [[colours[dump[y * W + x] & 15] for x in range(W)] for y in range(H)]


def check_exact(expected, path, sx, sy):
    w, h, rows = read_picture(path)
    if (w, h) != (W * sx, H * sy):
        raise Fail(f'{path}: {w} x {h}, expected {W * sx} x {H * sy}')
    bad = 0
    first = None
    for y in range(h):
        want_row = expected[y // sy]
        got_row = rows[y]
        for x in range(w):
            if got_row[x] != want_row[x // sx]:
                bad += 1
                if first is None:
                    first = (x, y, got_row[x], want_row[x // sx])
    if bad:
        x, y, got, want = first
        raise Fail(f'{path}: {bad} pixels differ; first at ({x}, {y}): {got}, expected {want}')


def check_shape(expected, path):
    w, h, rows = read_picture(path)
    if (w, h) != (640, 480):
        raise Fail(f'{path}: {w} x {h}, expected 640 x 480')
    exact = 0
    for x in range(w):
        blended_above = False
        for y in range(h):
            centre = min(H - 1, int((y + 0.5) * H / h))
            got = rows[y][x]
            if got == expected[centre][x]:
                exact += 1
                blended_above = False
                continue
            # A seam: the blend of this row's screen row and a neighbour.
            ok = False
            for other in (centre - 1, centre + 1):
                if 0 <= other < H:
                    a, b = expected[centre][x], expected[other][x]
                    if all(min(a[i], b[i]) <= got[i] <= max(a[i], b[i]) for i in range(3)):
                        ok = True
            if not ok:
                raise Fail(f'{path}: pixel ({x}, {y}) {got} is not the colour of screen row {centre} '
                           f'{expected[centre][x]} nor a blend with a neighbouring row')
            if blended_above:
                raise Fail(f'{path}: column {x} is smoothed over two rows at y {y - 1}..{y}')
            blended_above = True
    share = exact / (w * h)
    if share < 0.95:
        raise Fail(f'{path}: only {share:.1%} of the pixels have their screen row colour exactly')


def check_changed(path, before):
    _, _, rows = read_picture(path)
    if before is None:
        if all(px == (0, 0, 0) for row in rows for px in row):
            raise Fail(f'{path}: all black')
    elif rows == read_picture(before)[2]:
        raise Fail(f'{path}: the same picture as {before}')


def main(argv):
    palette0 = 11
    if '--palette0' in argv:
        i = argv.index('--palette0')
        palette0 = int(argv[i + 1])
        del argv[i:i + 2]
    mode = argv[1]
    if mode == 'changed':
        check_changed(argv[2], argv[3] if len(argv) > 3 else None)
        return 0
    expected = display(read_pgm(argv[2]), palette0)
    if mode == 'exact':
        check_exact(expected, argv[3], int(argv[4]), int(argv[5]))
    elif mode == 'any':
        sx, sy = int(argv[3]), int(argv[4])
        reasons = []
        for path in argv[5:]:
            try:
                check_exact(expected, path, sx, sy)
                print(f'{path} matches')
                return 0
            except Fail as e:
                reasons.append(str(e))
        raise Fail('no picture matches:\n  ' + '\n  '.join(reasons or ['(no pictures)']))
    elif mode == 'shape':
        check_shape(expected, argv[3])
    else:
        raise Fail(f'unknown check {mode}')
    return 0


if __name__ == '__main__':
    try:
        sys.exit(main(sys.argv))
    except Fail as e:
        print(f'window_picture: {e}', file=sys.stderr)
        sys.exit(1)
