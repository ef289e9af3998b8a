#!/usr/bin/env python3
"""Measures the notes and silences of a recorded melody.

  melody_rhythm.py RAW RATE

RAW is what SDL's disk audio driver wrote: mono 32-bit float samples. Sound
is every run of samples that are not exactly zero; a run of zeros of at least
1 ms between two sounds is a silence. Prints one line per note and silence
("note MS" / "silence MS"), leaving out the silence before the first note and
after the last.
"""
import struct
import sys


def runs(samples, rate):
    min_gap = rate // 1000
    out = []  # (is_sound, length)
    i, n = 0, len(samples)
    while i < n and samples[i] == 0.0:
        i += 1
    while i < n:
        start = i
        # A sound: until a gap of zeros of at least min_gap.
        while i < n:
            if samples[i] != 0.0:
                i += 1
                continue
            j = i
            while j < n and samples[j] == 0.0:
                j += 1
            if j - i >= min_gap or j == n:
                break
            i = j
        out.append((True, i - start))
        j = i
        while j < n and samples[j] == 0.0:
            j += 1
        if j < n:
            out.append((False, j - i))
        i = j
    return out


def main(argv):
    data = open(argv[1], 'rb').read()
    rate = int(argv[2])
    samples = struct.unpack(f'<{len(data) // 4}f', data[:len(data) // 4 * 4])
    for sound, length in runs(samples, rate):
        print(f"{'note' if sound else 'silence'} {length * 1000.0 / rate:.2f}")


if __name__ == '__main__':
    main(sys.argv)
