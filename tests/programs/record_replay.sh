#!/usr/bin/env bash
# A session played with real key events in the window (under Xvfb, keys sent by
# xdotool) and recorded with --record replays to the identical trace: headless,
# and in the window again.
#
# The session: F10 during the title, a course file name typed at the prompt
# (first "a,b", which is asked again, then the real name), then steering,
# the sail, the motor, keys the game ignores (F1, Shift, a "ü" typed as text),
# and Esc.
set -euo pipefail

# shellcheck source=data/window_test.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/window_test.sh" Xvfb xdotool xwd python3
cp "$data/window_course.dat" marevol.dat

"$MAREVOL" --record session.txt --trace recorded.jsonl --scale 1 --no-aspect >game.out 2>&1 &
game=$!
if ! window=$(game_window); then
  echo "the window did not appear" >&2
  cat game.out >&2
  exit 1
fi
# Keys go to the window under the pointer and with the focus.
xdotool mousemove --window "$window" 20 20
xdotool windowfocus "$window"
# The title shows once its wait is under way: an F10 before would be kept
# for later instead of ending it.
wait_picture "$window"

xdotool key F10
sleep 0.5
xdotool type --delay 60 "a,b"
xdotool key Return
sleep 0.3
xdotool type --delay 60 "marevol.dat"
xdotool key Return
sleep 1.0
xdotool key Up
sleep 0.4
xdotool key Right
sleep 0.2
xdotool key Right Up
sleep 0.5
xdotool key F1 space
sleep 0.3
xdotool key shift
# xdotool types a character that the keyboard map lacks through a key it
# remaps for the moment; the window may still read that key with the old map,
# so the character is typed a few times and has to arrive at least once.
for _ in 1 2 3; do
  xdotool type "ü"
  sleep 0.2
done
sleep 0.3
xdotool key Down
sleep 0.6
xdotool key Escape

status=0
# (30 s: the sanitizer build on a loaded machine is slow to close.)
for _ in $(seq 1 300); do
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$game" 2>/dev/null; then
  echo "the recorded run did not end at Esc" >&2
  cat game.out >&2
  exit 1
fi
wait "$game" || status=$?
game=""
if [ "$status" -ne 0 ]; then
  echo "the recorded run ended with status $status" >&2
  cat game.out >&2
  exit 1
fi

# The recording holds what was typed, in script notation.
fail() { echo "$1" >&2; echo "--- recording:" >&2; cat session.txt >&2; exit 1; }
grep -q '^wait F10$' session.txt || fail "F10 of the title wait not recorded"
tr -d '\n' <session.txt | grep -q 'Enter' || fail "no Enter recorded"
grep -q '^frame [0-9]* .*Right' session.txt || fail "no steering recorded"
grep -q 'Scan:59' session.txt || fail "F1 not recorded"
grep -q 'ü' session.txt || fail "typed ü not recorded"
grep -q 'Esc' session.txt || fail "Esc not recorded"
frames=$(grep -c '^{"frame"' recorded.jsonl)
clocked=$(grep -c '^clock ' session.txt)
[ "$frames" -gt 10 ] || fail "only $frames frames were played"
[ "$clocked" -eq "$frames" ] || fail "$clocked clock lines for $frames frames"
grep -q '"end":"esc"' recorded.jsonl || fail "the run did not end by Esc"

"$MAREVOL" --headless --quiet --replay session.txt --trace headless.jsonl
cmp recorded.jsonl headless.jsonl

"$MAREVOL" --replay session.txt --trace window.jsonl --scale 1 --no-aspect --fps 0 >/dev/null
cmp recorded.jsonl window.jsonl

echo "recorded $frames frames; the headless and the window replay give the same trace"
