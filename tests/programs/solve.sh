#!/usr/bin/env bash
# marevol-course solve: every default course is won and its replay completes
# the course in the game; courses that cannot be won are refused with where
# the water ends; seeded and reproducible; exit statuses and JSON.
set -u
# shellcheck source=data/checks.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/checks.sh"
# plays REPLAY of course K of FILE headless: "completions crashes"
plays() {
  "$MAREVOL" --headless --quiet --course-file "$1" --start-course "$2" --script "$3" --trace play.jsonl
  echo "$? $(grep -c '"end":"complete"' play.jsonl) $(grep -c '"end":"crash"' play.jsonl)"
}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"
default="$MAREVOL_SOURCE_DIR/data/marevol.dat"
held="$MAREVOL_SOURCE_DIR/tests/programs/data/unwinnable.dat"

# Every default course, two wind histories each; the replays written
# complete their courses in the game.
"$MAREVOL_COURSE" solve "$default" --tries 2 -o replays >out.txt 2>&1
check "default file: status" 0 $?
check "default file: every course won" 8 "$(grep -cE 'course [1-8]: won in [12] of 2 wind histories, median [0-9]+ frames' out.txt)"
contains "default file: summary" out.txt "8 of 8 courses won at least once"
for k in 1 2 3 4 5 6 7 8; do
  check "default course $k: the replay completes it without a crash" "0 1 0" "$(plays "$default" $k replays/course-$k.script)"
done

# The held-out file: course 1 is won, course 2 has a wall across the water,
# course 3 only a gap of 8 rows in a thick wall.
"$MAREVOL_COURSE" solve "$held" --tries 2 -o held >out.txt 2>&1
check "held-out file: status (a course never won)" 1 $?
contains "held-out course 1 won" out.txt "course 1: won in 2 of 2 wind histories, median"
contains "held-out course 2 refused" out.txt "course 2: cannot be won: the water the boat fits in ends at course x"
contains "held-out course 3 refused" out.txt "course 3: cannot be won: the water the boat fits in ends at course x"
contains "the reason" out.txt "a wall across the water, or a gap narrower than the boat's probes need"
wall_x=$(sed -n 's/.*course 2: cannot be won: the water the boat fits in ends at course x \([0-9]*\).*/\1/p' out.txt)
if [ -n "$wall_x" ] && [ "$wall_x" -gt 700 ] && [ "$wall_x" -lt 800 ]; then echo "ok: stuck before the wall ($wall_x)"; else echo "FAIL: stuck at '$wall_x'"; fail=1; fi
check "held-out: only the won course has a replay" "course-1.script" "$(ls held)"
check "held-out course 1: its replay completes it" "0 1 0" "$(plays "$held" 1 held/course-1.script)"

# JSON, seeded and reproducible.
"$MAREVOL_COURSE" solve "$held" --course 1 --tries 3 --seed 7 --json >a.json 2>&1
check "--json status" 0 $?
"$MAREVOL_COURSE" solve "$held" --course 1 --tries 3 --seed 7 --json --jobs 1 >b.json 2>&1
check "the same seed gives the same result (with any number of jobs)" same "$(cmp a.json b.json && echo same)"
"$MAREVOL_COURSE" solve "$held" --course 1 --tries 3 --seed 8 --json >c.json 2>&1
check "another seed gives other wind histories" differ "$(cmp -s a.json c.json || echo differ)"
check "--json: verdict, share and clock starts" "won 3 3 3" "$(python3 -c '
import json, sys
d = json.load(open("a.json"))
c = d["courses"][0]
print(c["verdict"], c["tries"], c["won"], len({h["clockStart"] for h in c["histories"]}))')"
"$MAREVOL_COURSE" solve "$held" --course 2 --json >d.json 2>&1
check "--json: a course that cannot be won" "cannot-be-won 1 False" "$(python3 -c '
import json
d = json.load(open("d.json"))
c = d["courses"][0]
print(c["verdict"], d["status"], c["passage"]["reachesFinish"])')"

# A file the game cannot read through: status 2, nothing solved.
printf '110,0,900,40,2\r\n-1\r\n\r\n' >blank.dat
"$MAREVOL_COURSE" solve blank.dat >out.txt 2>&1
check "a file with errors: status" 2 $?
contains "a file with errors: why" out.txt "not solved: the game cannot read the file through"

# Usage.
for args in "--tries 0" "--course 4" "--seed x" "--bogus" "-o"; do
  # shellcheck disable=SC2086
  "$MAREVOL_COURSE" solve "$held" $args >out.txt 2>&1
  check "solve $args: usage status" 3 $?
done
"$MAREVOL_COURSE" solve >out.txt 2>&1; check "solve without FILE" 3 $?
# The histories searched at once follow the cores the tool may use: on one
# core one at a time (eight at once there only take eight times the memory).
while read -r cores jobs; do
  command -v taskset >/dev/null && taskset -c "$cores" true 2>/dev/null || continue
  taskset -c "$cores" "$MAREVOL_COURSE" solve "$held" --course 2 >out.txt 2>&1
  contains "on cores $cores: $jobs at once" out.txt "each (seed 1; $jobs at a time)"
  taskset -c "$cores" "$MAREVOL_COURSE" solve "$held" --course 2 --jobs 3 >out.txt 2>&1
  contains "on cores $cores: --jobs 3 is kept" out.txt "each (seed 1; 3 at a time)"
done <<'EOF'
0 1
0,1 2
EOF
# How hard a course is: the narrowest room along the winning line, beyond the
# probes' span, and a grade from it and the share of histories won. A gap of
# G rows at the boat's start rows, 300 pixels long, leaves G - 15 rows.
while IFS="|" read -r name gap room grade; do
  if [ "$gap" = none ]; then
    printf '1494,0,1500,5,14\r\n1494,194,1500,199,14\r\n-1\r\n' >hard.dat
  else
    t=$((130 - gap / 2))
    printf '600,0,900,%d,2\r\n600,%d,900,199,2\r\n1494,0,1500,5,14\r\n1494,194,1500,199,14\r\n-1\r\n' \
      $((t - 1)) $((t + gap)) >hard.dat
  fi
  "$MAREVOL_COURSE" solve hard.dat --tries 2 >out.txt 2>&1; check "$name: status" 0 $?
  contains "$name: its room and grade" out.txt "won in 2 of 2 wind histories"
  got=$(sed -n 's/.*narrowest passage \([0-9]*\) rows\{0,1\} beyond the probes. span (course x [0-9.]*), 100 % of the histories won: \(.*\)$/\1 \2/p' out.txt)
  if [ "$room" = wide ]; then
    [ "${got%% *}" -ge 20 ] 2>/dev/null && [ "${got#* }" = "$grade" ] && echo "ok: $name: $got" || { echo "FAIL: $name: '$got'"; fail=1; }
  else
    check "$name: room and grade" "$room $grade" "$got"
  fi
done <<'EOF'
open water|none|wide|easy
a 40-row gap|40|25|easy
a 30-row gap|30|15|moderate
a 22-row gap|22|7|hard
a 17-row gap|17|2|hard
a 16-row gap, held to the pixel|16|1|very hard
EOF
"$MAREVOL_COURSE" solve hard.dat --tries 2 --json >out.json 2>&1
contains "the room in JSON" out.json '"room":{"rows":1,'
contains "the grade in JSON" out.json '"share":1,"grade":"very hard"'
exit $fail
