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
# One course: the boat, turned right with the motor on and kept in mid-water,
# passes its end after about 150 frames; sailing up with the motor, it leaves
# the screen at the top and the course starts again (its frames go on
# counting).
printf '500,0,501,1,9\r\n-1\r\n' >marevol.dat
hash=$(sha256sum marevol.dat | cut -c1-64)
record="$XDG_DATA_HOME/marevol/records/$hash/course-1.script"

title() { xdotool getwindowname "$window" 2>/dev/null || true; }
title_has() { [[ "$(title)" == *"$1"* ]]; }
crashes() { grep -c '"event":"crash"' "$1" 2>/dev/null || true; }
crashed() { [ "$(crashes "$1")" -ge "$2" ]; }
# field FILE NAME: NAME's value in the trace's last frame line.
field() {
  grep '^{"frame"' "$1" 2>/dev/null | tail -n 1 |
    python3 -c 'import json, sys; l = sys.stdin.read(); print(json.loads(l)[sys.argv[1]] if l else "")' "$2"
}
field_is() { [ "$(field "$1" "$2")" = "$3" ]; }
field_is_not() { ! field_is "$@"; }
# press_until FILE NAME VALUE KEY: presses KEY until the race's NAME is VALUE.
# On a loaded machine a key may be held long enough to repeat (the game's own
# key repeat starts after 500 ms), so each press is checked in the trace.
press_until() {
  local n
  for n in 1 2 3 4 5 6; do
    field_is "$1" "$2" "$3" && return 0
    local was
    was=$(field "$1" "$2")
    xdotool key --window "$window" "$4"
    WINDOW_TEST_DEADLINE=3 wait_until field_is_not "$1" "$2" "$was" || true
  done
  field_is "$1" "$2" "$3"
}
# raced_after FILE N: the race has gone on for two frames since crash N (its
# wait is over, so keys now reach the race, not the wait).
raced_after() { awk -v n="$2" '/"event":"crash"/ { c++ } c >= n && /^\{"frame"/ { f++ } END { exit !(f >= 2) }' "$1"; }
# keep_mid_water TRACE: in the background, keeps the boat sailing right with
# its motor on between rows 50 and 90 (bow up-right below, down-right above),
# and sets it going again after a crash: a boat that only sails right may be
# drifted by the wind into the panel, a few rows below where it starts. A key
# goes only to a running race, and only 3 frames after the last one, so that
# the motor's toggle is never pressed twice. It ends with the game.
keep_mid_water() {
  python3 - "$1" "$window" "$game" <<'EOF' &
import json, os, subprocess, sys, time
trace, window, game = sys.argv[1], sys.argv[2], int(sys.argv[3])
pressed = -10
while True:
    try:
        os.kill(game, 0)
    except OSError:
        break
    last = None
    try:
        with open(trace, 'rb') as f:
            f.seek(0, 2)
            f.seek(max(0, f.tell() - 8192))
            lines = [l for l in f.read().decode('utf-8', 'replace').split('\n') if l.startswith('{"frame"')]
        for line in reversed(lines[-2:]):
            try:
                last = json.loads(line)
                break
            except ValueError:
                pass
    except OSError:
        pass
    if last and last.get('end') == 'next' and last['frame'] > pressed + 2:
        want = 1 if last['boatY'] > 90 else 3 if last['boatY'] < 50 else 2
        key = None
        if last['motorOn'] != 1:
            key = 'space'
        elif last['heading'] != want:
            key = 'Left' if want < last['heading'] <= want + 4 else 'Right'
        if key:
            subprocess.run(['xdotool', 'key', '--window', window, key], check=False)
            pressed = last['frame']
    time.sleep(0.05)
EOF
  steer=$!
}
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
    press_until "$1.jsonl" motorOn 1 space || bad "$1: the motor did not start"
    wait_until crashed "$1.jsonl" "$n" || { bad "$1: crash $n did not come"; cat "$1.out"; tail -n 2 "$1.jsonl"; }
    # The crash's wait takes any key: the next ones go only to the race.
    wait_until raced_after "$1.jsonl" "$n" || bad "$1: the race did not go on after crash $n"
  done
  press_until "$1.jsonl" heading 1 Right && press_until "$1.jsonl" heading 2 Right &&
    press_until "$1.jsonl" motorOn 1 space || bad "$1: the boat did not turn right with the motor on"
  keep_mid_water "$1.jsonl"
  if wait_until title_has "course 1: "; then
    echo "title: $(title)"
    title >"$1.title"
  else
    bad "$1: no course time in the title: $(title)"
    tail -n 3 "$1.jsonl" | cut -c1-200
    cat "$1.out"
  fi
  wait_until in_trace '"event":"victory"' "$1.jsonl" || bad "$1: no victory"
  kill "$steer" 2>/dev/null || true
  wait "$steer" 2>/dev/null || true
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

# The first run crashes twice: the runs after it, without a crash, are almost
# always faster (the wind is the desktop clock's, so not always).
play first 2
[ -f "$record" ] && ok "the finish is written to the records" || { bad "no records file"; cat first.out; head -c 2000 first.script; grep -v "end\":\"next" first.jsonl | head -5; exit 1; }
first=$(frames_of first.script)
[ "$(kept_frames)" = "$first" ] && ok "the record holds the run's $first frames" || bad "record $(kept_frames), run $first"
grep -q "the first best time" first.title && ok "the title says it is the first best" || bad "title: $(cat first.title)"
"$MAREVOL" --verify "$record" >/dev/null && ok "the kept recording verifies" || bad "the kept recording does not verify"

# A run without a crash is almost always faster; the wind may still make it
# slower, and one that is not faster is tried again (and must then have left
# the record as it was).
faster_seen=0
for try in 1 2 3; do
  first=$(kept_frames)
  before=$(md5sum <"$record")
  play "faster$try" 0
  faster=$(frames_of "faster$try.script")
  if [ "$faster" -lt "$first" ]; then
    [ "$(kept_frames)" = "$faster" ] && ok "a faster run ($faster frames) replaces the best ($first)" ||
      bad "record $(kept_frames) after the faster run of $faster frames"
    grep -q "a new best" "faster$try.title" && ok "the title says it is a new best" || bad "title: $(cat "faster$try.title")"
    faster_seen=1
    break
  fi
  [ "$(md5sum <"$record")" = "$before" ] && ok "a run of $faster frames, not faster than $first, leaves the best" ||
    bad "a run of $faster frames replaced the best of $first"
done
[ "$faster_seen" = 1 ] || bad "no run without a crash was faster in three tries"

# A run that crashes twice (lives lost break a tie) is almost always
# slower than the best; one that is not is tried again (and must then have
# replaced the record).
slower_seen=0
for try in 1 2 3; do
  kept=$(kept_frames)  # the best before this run
  before=$(md5sum <"$record")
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
done
[ "$slower_seen" = 1 ] || bad "no second run was slower in three tries"
"$MAREVOL" --records >records.txt
grep -q "^course 1: $(kept_frames) frames, " records.txt && ok "--records shows what the file holds" || { bad "--records"; cat records.txt; }
exit $fail
