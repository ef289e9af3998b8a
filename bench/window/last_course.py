#!/usr/bin/env python3
"""Cuts the last course of a course file and its stretch of a whole-file
replay into a course file and a script of their own, so that the window can
race that course unpaced from its first frame, with no melody or wait between.

  last_course.py COURSES REPLAY FIRST_FRAME OUT.dat OUT.script

FIRST_FRAME is the replay's first frame of the last course (the frame after
the previous course's "complete")."""
import sys


def main(argv):
    courses, replay, first, out_dat, out_script = argv[1], argv[2], int(argv[3]), argv[4], argv[5]
    lines = open(courses, 'rb').read().split(b'\r\n')
    # Courses end at a line "-1"; the last one is what follows the last but one "-1".
    ends = [i for i, l in enumerate(lines) if l.strip() == b'-1']
    start = ends[-2] + 1 if len(ends) >= 2 else 0
    open(out_dat, 'wb').write(b'\r\n'.join(lines[start:ends[-1] + 1]) + b'\r\n')
    out = ['wait Shift']
    for line in open(replay):
        words = line.split()
        if len(words) >= 2 and words[0] in ('frame', 'clock') and int(words[1]) >= first:
            out.append(' '.join([words[0], str(int(words[1]) - first + 1)] + words[2:]))
    open(out_script, 'w').write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main(sys.argv)
