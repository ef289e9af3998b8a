#!/usr/bin/env bash
# What marevol-course writes and reads: a full disk never damages the file it
# fixes, every output is checked, a pipe is refused, a file far larger than
# memory is read as a stream, and a file of many courses is checked in the
# memory of one.
set -u
# shellcheck source=data/checks.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/checks.sh"
enter_work_dir
printf '10,20\n30,40,4\n-1\n' >lf.dat
cp "$MAREVOL_SOURCE_DIR/data/marevol.dat" course.dat

# fix FILE -o FILE on a disk that fills up: FILE stays as it was, no
# temporary file is left, status 3.
if [ "$(id -u)" = 0 ] && mkdir small && mount -t tmpfs -o size=64k tmpfs small 2>/dev/null; then
  # 40 KB of LF-only lines: the fixed file does not fit beside it.
  for _ in $(seq 1 13000); do printf '1,\n'; done >small/big.dat
  printf -- '-1\n' >>small/big.dat
  cp small/big.dat big.orig
  "$MAREVOL_COURSE" fix small/big.dat -o small/big.dat >out.txt 2>err.txt
  check "fix in place on a full disk: status" 3 $?
  contains "fix in place on a full disk: message" err.txt "cannot write small/big.dat: No space left on device"
  cmp -s small/big.dat big.orig && echo "ok: the file is as it was" || { echo "FAIL: the file changed"; fail=1; }
  check "no temporary file is left" "big.dat" "$(ls -A small)"
  umount small
else
  echo "skip: fix on a full disk (not root, or no tmpfs)"
fi

# Every output checked: the fixed file, the picture, the report on standard output.
"$MAREVOL_COURSE" fix lf.dat -o /dev/full >out.txt 2>err.txt
check "fix -o /dev/full: status" 3 $?
contains "fix -o /dev/full: message" err.txt "cannot write /dev/full: No space left on device"
"$MAREVOL_COURSE" render course.dat --course 1 -o /dev/full >out.txt 2>err.txt
check "render -o /dev/full: status" 3 $?
"$MAREVOL_COURSE" check course.dat >/dev/full 2>err.txt
check "check to a full standard output: status" 3 $?
"$MAREVOL_COURSE" --help >/dev/full 2>err.txt
check "--help to a full standard output: status" 3 $?

# fix, like check and render, refuses what is not a regular file, at once.
mkfifo pipe
timeout 10 "$MAREVOL_COURSE" fix pipe -o out.dat >out.txt 2>err.txt
check "fix on a named pipe: status" 3 $?
contains "fix on a named pipe: message" err.txt "cannot read pipe: not a regular file"

# A course number beyond any count is named as it was given.
"$MAREVOL_COURSE" render course.dat --course 99999999999999999999999 -o x.png >out.txt 2>err.txt
check "render of a huge course number: status" 3 $?
contains "render of a huge course number: named as given" err.txt "has no course 99999999999999999999999 (8 read)"

# A 400 MB file (sparse, one course at its start) under a 300 MB memory limit:
# read as a stream, it is checked; read whole it could not be.
if grep -qa __asan_init "$MAREVOL_COURSE"; then
  echo "skip: a memory limit (the address sanitizer needs its own address space)"
else
  printf '10,20,30,40,4\r\n-1\r\n' >huge.dat
  truncate -s 400M huge.dat
  (ulimit -v 307200; "$MAREVOL_COURSE" check huge.dat >out.txt 2>err.txt)
  check "400 MB file under a 300 MB limit: status (the error of the zero bytes at its end)" 2 $?
  contains "400 MB file: its course" out.txt "course 1: 1 obstacle, length 30"
fi

# The memory of a check is bounded by a course, not by the file: 200 000
# empty courses (each listed, each with its warning) take no more than a few
# times the memory of one, also when the file's LF line ends are diagnosed by
# checking a mended copy (reports held in memory took 115 MB per 100 000
# courses, 70 MB with LF line ends). The address sanitizer keeps freed memory
# in its quarantine, so its build is not measured.
python3 -c "import sys; sys.stdout.buffer.write(b'-1\r\n' * 200000)" >many.dat
python3 -c "import sys; sys.stdout.buffer.write(b'-1\n' * 200000)" >many-lf.dat
printf -- '-1\r\n' >one.dat
one=$(peak_kb "$MAREVOL_COURSE" check one.dat)
many=$(peak_kb "$MAREVOL_COURSE" check many.dat)
check "200 000 courses: status (warnings)" 1 $?
check "200 000 courses: every course and its warning listed" "200000 200000" \
  "$(grep -c '^  course ' out.txt) $(grep -c 'finished in its first frame' out.txt)"
many_lf=$(peak_kb "$MAREVOL_COURSE" check many-lf.dat)
check "200 000 courses with LF line ends: status" 1 $?
contains "LF line ends: the cause" out.txt "the line ends are LF only (200000 of 200000 line ends)"
contains "LF line ends: what the mended file reads as" out.txt "mended, the file reads as 200000 courses"
if grep -qa __asan_init "$MAREVOL_COURSE"; then
  echo "skip: peak memory of 200 000 courses (the address sanitizer keeps freed memory)"
elif [ "$one" = none ]; then
  echo "skip: peak memory of 200 000 courses (no /usr/bin/time)"
else
  for m in "$many" "$many_lf"; do
    if [ "$m" -lt $((one * 3)) ]; then echo "ok: 200 000 courses: $m kB, one course $one kB"
    else echo "FAIL: 200 000 courses: $m kB, one course $one kB (bound $((one * 3)) kB)"; fail=1; fi
  done
fi

# A file of any size is diagnosed: the LF line ends of a 20 MB file are its
# cause, as those of a small one.
tr -d '\r' <course.dat >big-lf.dat
head -c 20000000 /dev/zero | tr '\0' ' ' >>big-lf.dat
"$MAREVOL_COURSE" check big-lf.dat >out.txt 2>&1
contains "20 MB file: its cause" out.txt "cause: line 1, column 15, offset 14: the line ends are LF only (152 of 152 line ends)"

# The findings need a temporary folder: a TMPDIR that names none is said so.
TMPDIR="$PWD/no-such-folder" "$MAREVOL_COURSE" check one.dat >out.txt 2>&1
check "TMPDIR naming no folder: status" 3 $?
contains "TMPDIR naming no folder: message" out.txt \
  "marevol-course: no temporary folder to use (TMPDIR is $PWD/no-such-folder): No such file or directory"
exit $fail
