#!/usr/bin/env bash
# The game's command line: options, exit statuses, text echo, dumps.
set -u
# shellcheck source=data/checks.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/checks.sh"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"

"$MAREVOL" --help >out.txt 2>&1; check "--help status" 0 $?
contains "--help lists --headless" out.txt "--headless"
# It names the Pause key, the controller, the settings file and the statuses.
for text in "Pause:" "game controller" "settings.ini" "Exit status: 0" "2 a usage error"; do
  contains "--help names $text" out.txt "$text"
done
"$MAREVOL" --headless --quiet --frames 1 --scale 0 >out.txt 2>&1; check "--scale 0 (fit) is taken" 0 $?
"$MAREVOL" --headless --quiet --frames 1 --scale 17 >out.txt 2>&1; check "--scale 17 is refused" 2 $?
contains "--scale's range" out.txt "--scale needs a whole number from 0 to 16"
# Every option --help names is documented in the man page and in README's
# option table (the man page writes a dash as \-).
for option in $(grep -oE -- '--[a-z][a-z-]*' out.txt | sort -u); do
  man=$(printf '%s' "$option" | sed 's/-/\\\\-/g')
  grep -q -- "$man" "$MAREVOL_SOURCE_DIR/docs/man/marevol.6" || { echo "FAIL: $option not in marevol.6"; fail=1; }
  grep -E '^\| ' "$MAREVOL_SOURCE_DIR/README.md" | grep -qF -- "\`$option" || { echo "FAIL: $option not in README's option table"; fail=1; }
done
"$MAREVOL" --version >out.txt 2>&1; check "--version status" 0 $?
contains "--version" out.txt "marevol "
"$MAREVOL" --bogus >out.txt 2>&1; check "unknown option status" 2 $?
contains "unknown option message" out.txt "unknown option --bogus"
"$MAREVOL" --frames x --headless >out.txt 2>&1; check "bad --frames status" 2 $?
# An empty file name is refused, not taken as "no such file given".
for option in --course-file --script --replay --record --trace --dump-screen --screenshot; do
  "$MAREVOL" --headless --quiet --frames 1 "$option" "" >out.txt 2>&1; check "empty $option: status" 2 $?
  contains "empty $option: message" out.txt "marevol: $option needs a file name"
done
"$MAREVOL" --headless --script missing.script >out.txt 2>&1; check "missing script status" 2 $?

printf 'wait Shift\nframe 1 Right\nframe two Left\n' >bad.script
"$MAREVOL" --headless --script bad.script >out.txt 2>&1; check "malformed script status" 2 $?
contains "malformed script names its line" out.txt "line 3"

# No course file anywhere (a copy of the program with none beside it): the
# fatal report, echoed, after its key wait; status 1; the paths tried on stderr.
printf 'wait Shift\n' >title.script
mkdir alone && cp "$MAREVOL" alone/marevol
alone/marevol --headless --script title.script >out.txt 2>err.txt; check "missing course file status" 1 $?
contains "fatal report" out.txt "File not found in module MAREVOL2 at address "
contains "fatal report key prompt" out.txt "Hit any key to return to system"
contains "paths tried" err.txt "no marevol.dat found; looked at: ./marevol.dat, $work/alone/marevol.dat, "

# From a folder without one, the course file beside the program is played.
mkdir -p beside/bin && cp "$MAREVOL" beside/bin/marevol
printf '5000,0,5001,1,9\r\n-1\r\n' >beside/bin/marevol.dat
beside/bin/marevol --headless --quiet --script title.script --frames 3 --trace t.jsonl >out.txt 2>&1
check "course file beside the program" 3 "$(grep -c '"frame"' t.jsonl)"
# --course-file: that file, not the one found.
printf '%s\r\n' -1 -1 >two-won.dat
beside/bin/marevol --headless --quiet --script title.script --course-file two-won.dat --trace t.jsonl >out.txt 2>&1
check "--course-file status" 0 $?
check "--course-file: both courses of that file won" 2 "$(grep -c '"event":"complete"' t.jsonl)"
beside/bin/marevol --headless --script title.script --course-file nowhere.dat >out.txt 2>&1
check "--course-file missing: the game's report" 1 $?
contains "--course-file missing: File not found" out.txt "File not found"
"$MAREVOL" --headless --course-file "" >out.txt 2>&1; check "--course-file empty: usage error" 2 $?
"$MAREVOL" -h >out.txt 2>&1; check "-h status" 0 $?
contains "-h shows the help" out.txt "--course-file FILE"
contains "the help names F11 and F12" out.txt "F12"

# An empty course file: victory at start-up.
: >marevol.dat
"$MAREVOL" --headless --script title.script --dump-screen end.pgm --screenshot end.png >out.txt 2>&1
check "victory status" 0 $?
contains "SIEG echoed" out.txt "SIEG"
check "PGM size (640 x 200 pixels and a 14-byte header)" 128014 "$(wc -c <end.pgm | tr -d ' ')"
check "PGM header" "P5" "$(head -c 2 end.pgm)"
check "PNG signature" "PNG" "$(head -c 4 end.png | tail -c 3)"

# A course and a frame limit; the command-line number after the options.
printf '5000,0,5001,1,9\r\n-1\r\n' >marevol.dat
"$MAREVOL" --headless --quiet --script title.script --frames 7 --trace t.jsonl "  2 5" >out.txt 2>&1
check "--frames status" 0 $?
check "--frames count" 7 "$(grep -c '"frame"' t.jsonl)"
check "--quiet prints nothing" 0 "$(wc -c <out.txt | tr -d ' ')"
"$MAREVOL" --headless --script title.script --frames 1 --clock-start 23:59:59.99 --trace t.jsonl >out.txt 2>&1
contains "clock start wraps at midnight" t.jsonl '"frame":1,"clock":'
contains "panel text echoed" out.txt " Leben: 5 "

if [ "${MAREVOL_HAVE_SDL:-OFF}" != "ON" ]; then
  "$MAREVOL" >out.txt 2>&1; check "no display backend status" 2 $?
  contains "no display backend message" out.txt "no display backend"
fi
exit $fail
