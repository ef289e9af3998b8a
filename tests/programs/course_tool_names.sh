#!/usr/bin/env bash
# marevol-course never sends a control byte of a name (or of any text it
# quotes) to the terminal raw: every command, every output, shows it as \xHH.
set -u
# shellcheck source=data/checks.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/checks.sh"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# A name that would set the terminal's title and ring its bell.
name=$(printf 'a\033]0;title\007b')
head -c 400 "$MAREVOL_SOURCE_DIR/data/marevol.dat" >"$name.dat"
printf -- '-1\r\n' >>"$name.dat"
mkdir out
raw() {  # raw FILE: the count of control bytes other than LF in FILE
  LC_ALL=C tr -d '\n' <"$1" | LC_ALL=C tr -cd '\000-\037\177' | wc -c
}
while IFS='|' read -r label words; do
  # shellcheck disable=SC2086  # the words are the command's words
  eval "set -- $words"
  "$MAREVOL_COURSE" "$@" >out.txt 2>err.txt
  cat out.txt err.txt >all.txt
  check "$label: no raw control byte" 0 "$(raw all.txt)"
  contains "$label: the name shown escaped" all.txt 'a\x1B]0;title\x07b'
done <<'CASES'
check|check "$name.dat"
check of a missing file|check "$name.missing"
render|render "$name.dat" --course 1 -o "out/$name.png"
render over the course file|render "$name.dat" -o "$name.dat"
fix|fix "$name.dat" -o "out/$name.fixed"
solve|solve "$name.dat" --tries 1 --jobs 1
solve of a missing course|solve "$name.dat" --course 9
CASES
# JSON escapes the bytes itself.
"$MAREVOL_COURSE" check --json "$name.dat" >out.txt 2>&1
check "check --json: no raw control byte" 0 "$(raw out.txt)"
contains "check --json: the name as JSON" out.txt 'a\u001b]0;title\u0007b'
exit $fail
