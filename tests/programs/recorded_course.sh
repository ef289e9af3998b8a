#!/usr/bin/env bash
# A recording names the course file it was made on; a replay with another
# course file (or start course) is refused unless --any-course, an older
# recording without that line still replays with a note, and files that
# editors save with a byte order mark are read as without it.
set -u
# shellcheck source=data/checks.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/checks.sh"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$MAREVOL_SOURCE_DIR/data/marevol.dat" course.dat
replay="$MAREVOL_SOURCE_DIR/data/replays/course-1.script"

"$MAREVOL" --headless --quiet --course-file course.dat --script "$replay" --record rec.script --trace rec.jsonl
check "recording: status" 0 $?
size=$(wc -c <course.dat)
hash=$(sha256sum course.dat | cut -c1-64)
check "recording: the course file's line second" "# course file: $size bytes, sha256 $hash, start course 1" \
  "$(sed -n 2p rec.script)"

"$MAREVOL" --headless --quiet --course-file course.dat --replay rec.script --trace same.jsonl 2>err.txt
check "same course file: status" 0 $?
check "same course file: nothing on standard error" "" "$(cat err.txt)"
cmp -s rec.jsonl same.jsonl || { echo "FAIL: the recording replays to another trace"; fail=1; }

# The first obstacle's x moved by one (same size), a line added, start course 2.
sed '1s/^110,/111,/' course.dat >moved.dat
cp course.dat longer.dat && printf '\r\n' >>longer.dat
while IFS='|' read -r name options expected; do
  # shellcheck disable=SC2086  # the options are words
  "$MAREVOL" --headless --quiet $options --replay rec.script 2>err.txt
  check "$name: status" 2 $?
  contains "$name: message" err.txt "$expected"
  # shellcheck disable=SC2086
  "$MAREVOL" --headless --quiet $options --any-course --replay rec.script --frames 50 2>err.txt
  check "$name with --any-course: status" 0 $?
  check "$name with --any-course: nothing on standard error" "" "$(cat err.txt)"
done <<'CASES'
an obstacle moved|--course-file moved.dat|rec.script was recorded on another course file
a line added|--course-file longer.dat|not on longer.dat
another start course|--course-file course.dat --start-course 2|rec.script was recorded with --start-course 1, not 2
CASES

# A recording made before the course file's line existed.
sed 2d rec.script >old.script
"$MAREVOL" --headless --quiet --course-file course.dat --replay old.script --trace old.jsonl 2>err.txt
check "older recording: status" 0 $?
check "older recording: one line of note" 1 "$(wc -l <err.txt)"
contains "older recording: the note" err.txt \
  "marevol: note: old.script does not name the course file it was recorded on (an older recording)"
cmp -s rec.jsonl old.jsonl || { echo "FAIL: the older recording replays to another trace"; fail=1; }

# Byte order marks: a recording and a hand-written script.
printf '\xef\xbb\xbf' | cat - rec.script >bom.script
"$MAREVOL" --headless --quiet --course-file course.dat --replay bom.script --trace bom.jsonl 2>err.txt
check "recording with a byte order mark: status" 0 $?
check "recording with a byte order mark: nothing on standard error" "" "$(cat err.txt)"
cmp -s rec.jsonl bom.jsonl || { echo "FAIL: the recording with a byte order mark replays to another trace"; fail=1; }
printf '\xef\xbb\xbfwait Shift\nframe 3 Esc\n' >bom-hand.script
"$MAREVOL" --headless --quiet --course-file course.dat --script bom-hand.script --frames 10 2>err.txt
check "script with a byte order mark: status" 0 $?
check "script with a byte order mark: nothing on standard error" "" "$(cat err.txt)"

# A course file that cannot be opened is named, also with --quiet.
"$MAREVOL" --headless --quiet --course-file nosuch.dat --frames 3 2>err.txt
contains "missing course file: named" err.txt "marevol: cannot open the course file nosuch.dat: No such file or directory"
# Control bytes of names never reach the terminal raw, whatever message quotes them.
"$MAREVOL" --headless --quiet --course-file "$(printf 'n\033[2J.dat')" --frames 3 2>err.txt
contains "missing course file with a control byte: shown escaped" err.txt 'the course file n\x1B[2J.dat'
cp longer.dat "$(printf 'c\033]0;t\007.dat')"
"$MAREVOL" --headless --quiet --course-file "$(printf 'c\033]0;t\007.dat')" --replay rec.script 2>err.txt
contains "another course file, control bytes in its name: shown escaped" err.txt 'c\x1B]0;t\x07.dat'
# The default lookup names the folders it tried: the program's own folder
# may hold control bytes too.
folder=$(printf 'bin\033[2J')
mkdir "$folder" empty && cp "$MAREVOL" "$folder/marevol"
(cd empty && "../$folder/marevol" --headless --quiet --frames 2 2>>../err.txt)
contains "the default lookup: the program's folder shown escaped" err.txt 'bin\x1B[2J/marevol.dat'
check "no raw control byte on standard error" 0 "$(LC_ALL=C tr -d '\n' <err.txt | LC_ALL=C tr -cd '\000-\037\177' | wc -c)"
exit $fail
