#!/usr/bin/env bash
# Script and replay files as the program takes them: a recording cut short is
# refused (unless --partial), what is not a readable file is refused at once,
# standard input works when asked for with "-".
set -u
# shellcheck source=data/checks.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/checks.sh"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$MAREVOL_SOURCE_DIR/data/marevol.dat" .
frames() { grep -c '"frame"' "$1"; }

# A recording of the winning run of course 1, then the same cut at a line end.
"$MAREVOL" --headless --quiet --script "$MAREVOL_SOURCE_DIR/data/replays/course-1.script" --record whole.script \
  --trace whole.jsonl
check "recording: status" 0 $?
check "recording: header first" "# recorded session: replay with --replay FILE" "$(head -n 1 whole.script)"
lines=$(wc -l <whole.script)
keep=$((lines / 2))
head -n "$keep" whole.script >cut.script
last=$(grep -E '^(frame|clock) ' cut.script | tail -n 1 | cut -d' ' -f2)

"$MAREVOL" --headless --quiet --replay whole.script --trace again.jsonl
check "whole recording replays" 0 $?
cmp -s whole.jsonl again.jsonl || { echo "FAIL: the whole recording replays to another trace"; fail=1; }
"$MAREVOL" --headless --quiet --replay cut.script --trace cut.jsonl 2>err.txt
check "cut recording: status" 2 $?
contains "cut recording: where it was cut" err.txt "cut.script: the recording was cut short at line $keep"
check "cut recording: nothing played" 0 "$( [ -e cut.jsonl ] && frames cut.jsonl || echo 0)"
"$MAREVOL" --headless --quiet --script cut.script --trace cut.jsonl 2>err.txt
check "cut recording as --script: status" 2 $?
"$MAREVOL" --headless --quiet --replay cut.script --partial --trace cut.jsonl
check "cut recording with --partial: status" 0 $?
check "cut recording with --partial: up to its last frame" "$last" "$(frames cut.jsonl)"
head -n "$(frames cut.jsonl)" <(grep '"frame"' whole.jsonl) | cmp -s - <(grep '"frame"' cut.jsonl) ||
  { echo "FAIL: the part that is there plays differently"; fail=1; }

# A hand-written script needs no header and no end line.
printf 'wait Shift\nframe 1 Right\n' >hand.script
"$MAREVOL" --headless --quiet --script hand.script --frames 3 --trace t.jsonl
check "hand-written script: status" 0 $?

# Standard input, when asked for with "-".
"$MAREVOL" --headless --quiet --replay - --trace stdin.jsonl <whole.script
check "--replay - reads standard input: status" 0 $?
cmp -s whole.jsonl stdin.jsonl || { echo "FAIL: the replay from standard input differs"; fail=1; }

# Not a readable regular file: refused at once, status 2.
mkdir folder
mkfifo pipe
for path in folder pipe /dev/zero /dev/null /proc/self/mem missing.script; do
  timeout 10 "$MAREVOL" --headless --quiet --script "$path" >out.txt 2>err.txt
  check "--script $path: status" 2 $?
done
contains "a directory is named as such" err.txt "cannot read script missing.script: No such file or directory"
# A line without end, far longer than any real line: refused with its number.
head -c 1000000 /dev/zero | tr '\0' 'x' >long.script
timeout 10 "$MAREVOL" --headless --quiet --script long.script 2>err.txt
check "endless line: status" 2 $?
contains "endless line: its number" err.txt "long.script: line 1 is longer than 65536 bytes"
exit $fail
