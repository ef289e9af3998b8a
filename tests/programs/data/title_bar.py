#!/usr/bin/env python3
"""How much of a window's title bar the title leaves free, from a picture of
the whole screen taken under openbox.

    title_bar.py SCREEN.xwd X Y W

X, Y and W are the window's absolute position and width (its inside, as
xwininfo gives them); openbox's title bar is the 20 rows above it, with its
three buttons at its right end. Prints the number of pixel columns between
the title's last light pixel and the buttons. A title that does not fit is
cut in the middle and drawn up to the buttons, leaving almost nothing free.
"""
import struct
import sys

BUTTONS = 52  # the three buttons at the bar's right end and their margins


def main():
    path, x0, y0, width = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    data = open(path, 'rb').read()
    hdr = struct.unpack('>25I', data[:100])
    header_size, w, h, bits, line, ncolors = hdr[0], hdr[4], hdr[5], hdr[11], hdr[12], hdr[19]
    if bits not in (24, 32):
        sys.exit(f'{path}: {bits} bits per pixel')
    step = bits // 8
    pos = header_size + ncolors * 12
    end = min(x0 + width - BUTTONS, w)
    last = None
    for y in range(max(0, y0 - 18), min(y0 - 2, h)):
        row = pos + y * line
        for x in range(max(0, x0), end):
            o = row + x * step
            if min(data[o], data[o + 1], data[o + 2]) >= 230 and (last is None or x > last):
                last = x
    if last is None:
        sys.exit('no title text found above the window')
    print(end - 1 - last)


if __name__ == '__main__':
    main()
