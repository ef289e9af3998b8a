#!/usr/bin/env bash
# --start-course K: the first load reads K courses and plays the last one, so
# the game starts on course K as if the courses before it had been won.
set -u
# shellcheck source=data/checks.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/checks.sh"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'wait Shift\n' >title.script

# Three courses told apart by their lengths; course 2 has a rock on the boat's
# start, so a start there crashes in the first frame and restarts course 2.
printf '110,0,1000,5,2\r\n-1\r\n285,125,330,135,8\r\n500,0,2000,5,2\r\n-1\r\n110,0,3000,5,2\r\n-1\r\n' >marevol.dat

"$MAREVOL" --headless --quiet --script title.script --frames 3 --trace t1.jsonl
"$MAREVOL" --headless --quiet --script title.script --frames 3 --trace t1b.jsonl --start-course 1
check "--start-course 1 is the plain game" same "$(cmp t1.jsonl t1b.jsonl && echo same)"

"$MAREVOL" --headless --quiet --script title.script --frames 4 --trace t3.jsonl --start-course 3
check "--start-course 3: status" 0 $?
check "--start-course 3: three loads before the first frame" \
  '1000 2000 3000' "$(grep '"event":"load"' t3.jsonl | sed 's/.*"courseLength":\([0-9]*\).*/\1/' | tr '\n' ' ' | sed 's/ $//')"
check "--start-course 3: no crash, no completion, five lives" \
  '0 0 4' "$(grep -c '"event":"crash"' t3.jsonl) $(grep -c '"end":"complete"' t3.jsonl) $(grep -c '"lives":5' t3.jsonl)"
check "--start-course 3: the first frame is the start of a course" 1 \
  "$(grep '"frame":1,' t3.jsonl | grep -c '"scroll":1,"fuel":500')"

# With --course-file, from another folder: the same start on course 3.
mkdir elsewhere && cp marevol.dat elsewhere/designer.dat && mkdir run && cd run
"$MAREVOL" --headless --quiet --script ../title.script --frames 4 --trace t3f.jsonl --course-file ../elsewhere/designer.dat --start-course 3
check "--course-file with --start-course: the same run" same "$(cmp t3f.jsonl ../t3.jsonl && echo same)"
cd ..

# Course 2 restarts itself after each crash: the crash never loads course 3.
"$MAREVOL" --headless --quiet --script title.script --frames 3 --trace t2.jsonl --start-course 2
check "--start-course 2: crashes restart course 2" '3 2' \
  "$(grep -c '"end":"crash"' t2.jsonl) $(grep -c '"event":"load"' t2.jsonl)"

# Past the end of the file: victory at once, and a note that says why.
"$MAREVOL" --headless --script title.script --start-course 4 >out.txt 2>err.txt
check "--start-course past the file: status" 0 $?
contains "--start-course past the file: victory" out.txt "SIEG"
contains "--start-course past the file: note" err.txt "marevol.dat holds only 3 courses: --start-course 4 passed them all"

for bad in 0 -1 x 1000001 ''; do
  "$MAREVOL" --headless --quiet --script title.script --start-course "$bad" >out.txt 2>&1
  check "--start-course '$bad' refused" 2 $?
done
contains "--start-course message" out.txt "--start-course needs"
exit $fail
