#!/usr/bin/env bash
# marevol-course: the root cause first (LF line ends, blanks after the last
# course, a last course without -1) with what follows from it, fix mending
# every such fault and listing what remains, render without --course (a strip
# per course) and with --aspect.
set -u
# shellcheck source=data/checks.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/checks.sh"
size() { python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$1"; }
tool=$MAREVOL_COURSE
shipped=$MAREVOL_SOURCE_DIR/data/marevol.dat
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"

# LF line ends: said first and once; the other problems listed under it.
tr -d '\r' <"$shipped" >lf.dat
"$tool" check lf.dat >out.txt 2>&1; check "LF file: status (the consequences include an error)" 2 $?
check "LF file: the cause is the first problem line" "  cause: line 1, column 15, offset 14: the line ends are LF only (152 of 152 line ends)" \
  "$(grep -m1 -E '^  (cause|warning|error)' out.txt | cut -d: -f1-3)"
check "LF file: said once" 1 "$(grep -c 'LF only' out.txt)"
check "LF file: every other problem follows from it" \
  "$(grep -cE '^  (warning|error)' out.txt) $(grep -c '^    follows from it: ' out.txt)" "0 4"
contains "LF file: what it reads as when mended" out.txt "mended, the file reads as 8 courses, with no problems"
contains "LF file: the count" out.txt "lf.dat: 1 error, 4 warnings, 5 of them from 1 cause"
"$tool" check --json lf.dat >out.json 2>&1
check "LF file: JSON causes" "lf-line-end 5 5 8" "$(python3 -c '
import json, sys
f = json.load(open("out.json"))["files"][0]
c = f["causes"][0]
print(c["kind"], len(c["problems"]), len(f["problems"]), f["mended"]["courses"])')"

# A cause with a fault that is not its consequence: the trail stays on its own.
printf '600,10,500,40,2\r\n900,0,901,1,2\n-1\n' >mixed.dat
"$tool" check mixed.dat >out.txt 2>&1
contains "mixed: the trail is not put under the cause" out.txt "  warning: course 1, record 1, line 1, column 1, offset 0: obstacle 1 (600,10 to 500,40)"
"$tool" fix mixed.dat -o mixed-fixed.dat >out.txt 2>&1; check "fix: what remains is a warning (status 1)" 1 $?
contains "fix: lists what remains" out.txt "what remains, which fix cannot mend:"
contains "fix: the trail remains" out.txt "x1 is larger than x2"

# Blanks after the last course, and a last course without -1 before an empty line.
printf '110,0,900,40,2\r\n-1\r\n\r\n  \r\n' >blank.dat
printf '110,0,900,40,2\r\n\r\n' >noterm.dat
for f in blank noterm; do
  "$tool" fix $f.dat -o $f-fixed.dat >out.txt 2>&1; check "$f: fix status" 0 $?
  check "$f: fixed bytes" "$(printf '110,0,900,40,2\r\n-1\r\n' | od -c)" "$(od -c <$f-fixed.dat)"
  contains "$f: nothing remains" out.txt "$f-fixed.dat: no problems remain"
done
contains "noterm: says the -1 was added" out.txt "ended course 1 with -1"
"$tool" check noterm.dat >out.txt 2>&1
contains "noterm: the cause first" out.txt "cause: line 2, column 1, offset 16: the file does not end directly after its last number"

# render: the only course of a one-course file, a strip per course, --aspect.
"$tool" render noterm-fixed.dat -o one.png >out.txt 2>&1; check "render of a one-course file without --course" 0 $?
check "one course: its picture" "941 200" "$(size one.png)"
"$tool" render "$shipped" -o all.png >out.txt 2>&1; check "render of every course" 0 $?
check "eight strips 8 rows apart, as wide as the widest" "6241 $((8 * 200 + 7 * 8))" "$(size all.png)"
contains "render says what it drew" out.txt "courses 1 to 8 of"
"$tool" render "$shipped" --course 2 --aspect -o tall.png >out.txt 2>&1; check "render --aspect" 0 $?
check "--aspect: 2.4 times as tall" "2441 480" "$(size tall.png)"
exit $fail
