#!/usr/bin/env bash
# Best times kept by a game played live in the window (under Xvfb, keys by
# xdotool): a short course won with the motor is written to the records; a
# slower second run does not replace it, a faster one does; the title says the
# time; --records shows what the file holds, and the kept file verifies.
set -euo pipefail

# shellcheck source=data/window_test.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/window_test.sh" Xvfb xdotool xwd python3
export XDG_DATA_HOME="$tmp/data"
fail=0
ok() { echo "ok: $1"; }
bad() { echo "FAIL: $1"; fail=1; }
# One course: the boat, turned right with the motor on, passes its end after
# about 150 frames; sailing up with the motor, it leaves the screen at the top
# and the course starts again (its frames go on counting).
printf '500,0,501,1,9\r\n-1\r\n' >marevol.dat
hash=$(sha256sum marevol.dat | cut -c1-64)
record="$XDG_DATA_HOME/marevol/records/$hash/course-1.script"

title() { xdotool getwindowname "$window" 2>/dev/null || true; }
title_has() { [[ "$(title)" == *"$1"* ]]; }
crashes() { grep -c '"event":"crash"' "$1" 2>/dev/null || true; }
crashed() { [ "$(crashes "$1")" -ge "$2" ]; }
# play NAME CRASHES [DELAY]: ends the title, waits DELAY seconds, sails up with the motor CRASHES times
# until the boat leaves the screen, then turns right with the motor on, and
# waits for the course's time in the title; Esc at the victory's pause ends
# the game.
play() {
  "$MAREVOL" --scale 1 --no-aspect --mute --record "$1.script" --trace "$1.jsonl" >"$1.out" 2>&1 &
  game=$!
  window=$(game_window)
  xdotool mousemove --window "$window" 20 20
  xdotool windowfocus "$window" 2>/dev/null || true
  wait_picture "$window"
  # Shift ends the title (again, should a loaded machine lose the first one;
  # the race ignores it).
  local n tries=0
  until in_trace '"frame"' "$1.jsonl" || [ "$tries" -ge 40 ]; do
    xdotool key --window "$window" shift
    tries=$((tries + 1))
    sleep 0.5
  done
  sleep "${3:-0}"  # drifting with the wind, which the crash then undoes
  for n in $(seq 1 "$2"); do
    xdotool key --window "$window" space
    wait_until crashed "$1.jsonl" "$n" || { bad "$1: crash $n did not come"; cat "$1.out"; tail -n 2 "$1.jsonl"; }
    sleep 1.3  # the crash's wait
  done
  xdotool key --window "$window" Right Right space
  if wait_until title_has "course 1: "; then
    echo "title: $(title)"
    title >"$1.title"
  else
    bad "$1: no course time in the title: $(title)"
    tail -n 3 "$1.jsonl" | cut -c1-200
    cat "$1.out"
  fi
  wait_until in_trace '"event":"victory"' "$1.jsonl" || bad "$1: no victory"
  sleep 0.5
  xdotool key --window "$window" Escape 2>/dev/null || true
  wait_until game_ended || { bad "$1: the game did not end"; stop_game; }
  wait "$game" || bad "$1: exit status $?"
  game=""
  # Each game on an X server of its own: the next game's window is never
  # mistaken for this one's.
  stop_xvfb
  start_xvfb 1024x768x24
}
frames_of() { "$MAREVOL" --verify "$1" --json | python3 -c 'import json,sys; print(json.load(sys.stdin)["courses"][0]["frames"])'; }
kept_frames() { sed -n 's/^# best run: course 1, \([0-9]*\) frames.*/\1/p' "$record"; }

play first 1
[ -f "$record" ] && ok "the finish is written to the records" || { bad "no records file"; cat first.out; head -c 2000 first.script; grep -v "end\":\"next" first.jsonl | head -5; exit 1; }
first=$(frames_of first.script)
[ "$(kept_frames)" = "$first" ] && ok "the record holds the run's $first frames" || bad "record $(kept_frames), run $first"
grep -q "the first best time" first.title && ok "the title says it is the first best" || bad "title: $(cat first.title)"
"$MAREVOL" --verify "$record" >/dev/null && ok "the kept recording verifies" || bad "the kept recording does not verify"
before=$(md5sum <"$record")

# A second run that crashes twice (lives lost break a tie) is almost always slower; the wind is the
# desktop clock's, so one that is not is tried again (and must then have
# replaced the record).
slower_seen=0
for try in 1 2 3; do
  kept=$(kept_frames)  # the best before this run
  play "second$try" 2
  second=$(frames_of "second$try.script")
  if [ "$second" -ge "$kept" ]; then  # a tie with more lives lost is no better either
    [ "$(md5sum <"$record")" = "$before" ] && ok "a slower run ($second frames) does not replace the best ($kept)" || bad "the slower run replaced the record"
    grep -q ", best " "second$try.title" && ok "the title names the best" || bad "title: $(cat "second$try.title")"
    slower_seen=1
    break
  fi
  [ "$(kept_frames)" = "$second" ] && ok "a run of $second frames beat the best ($kept) and replaced it" ||
    bad "record $(kept_frames) after a run of $second frames"
  before=$(md5sum <"$record")
done
[ "$slower_seen" = 1 ] || bad "no second run was slower in three tries"
first=$(kept_frames)

play faster 0
faster=$(frames_of faster.script)
if [ "$faster" -ge "$first" ]; then
  bad "the faster run took $faster frames, the first $first"
else
  [ "$(kept_frames)" = "$faster" ] && ok "a faster run ($faster frames) replaces it" || bad "record $(kept_frames) after the faster run"
  grep -q "a new best" faster.title && ok "the title says it is a new best" || bad "title: $(cat faster.title)"
fi

"$MAREVOL" --records >records.txt
grep -q "^course 1: $(kept_frames) frames, " records.txt && ok "--records shows what the file holds" || { bad "--records"; cat records.txt; }
exit $fail
