#!/usr/bin/env bash
# Closing the window (a WM_DELETE_WINDOW message, as a window manager's close
# button sends), SIGTERM or SIGINT while the game blocks: the title wait, the
# file-name prompt, a crash wait, the melody, the end-of-game pause and the
# fatal report's key wait. Each ends the program at once with status 0.
set -euo pipefail

# shellcheck source=data/window_test.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/window_test.sh" Xvfb xdotool xwd python3

fail=0
# run NAME COURSE-BYTES ('-' for a missing file) KEYS HOW WAIT-TEXT
# Keys go in once the title shows (one at a time, each once the picture has
# changed); the window is closed (or the signal sent) once the trace holds
# WAIT-TEXT, which the game writes out as it begins the wait (no text: close
# at the title or the prompt itself).
run() {
  local name=$1 course=$2 keys=$3 how=$4 expect=$5
  rm -f marevol.dat trace.jsonl
  local file=marevol.dat
  if [ "$course" = "-" ]; then file=missing.dat; else printf '%b' "$course" >marevol.dat; fi
  "$MAREVOL" --scale 1 --no-aspect --trace trace.jsonl --course-file "$file" >game.out 2>&1 &
  game=$!
  local window k
  if ! window=$(game_window) || ! wait_picture "$window"; then
    echo "FAIL: $name: no title"; cat game.out; fail=1
    kill -9 "$game"; wait "$game" 2>/dev/null || true; game=""; return
  fi
  for k in $keys; do
    xdotool key --window "$window" "$k"
    # The next key waits for the picture this one brings: the wait it is
    # meant for has begun (shift's race has no still picture to wait for).
    if [ "$k" != shift ] && ! wait_picture "$window" "$tmp/seen.xwd"; then
      echo "FAIL: $name: no picture after $k"; fail=1
    fi
  done
  if [ -n "$expect" ] && ! wait_until in_trace "$expect"; then
    echo "FAIL: $name: not where expected (no $expect in the trace)"; cat trace.jsonl; fail=1
  fi
  local t0 t1 status
  t0=$(date +%s%N)
  case "$how" in
    close) python3 "$data/close_window.py" "$window" ;;
    term) kill -TERM "$game" ;;
    int) kill -INT "$game" ;;
  esac
  # At once: the game reacts within about 50 ms while it blocks, but a loaded
  # machine (or the sanitizer build's exit) may take seconds; every wait here
  # that ignored the close would last 20 s or for ever.
  if ! WINDOW_TEST_DEADLINE=15 wait_until game_ended; then
    echo "FAIL: $name: still running after $how"; fail=1
    kill -9 "$game"; wait "$game" 2>/dev/null || true; game=""; return
  fi
  set +e; wait "$game"; status=$?; set -e
  game=""
  t1=$(date +%s%N)
  if [ "$status" != 0 ]; then echo "FAIL: $name: exit status $status"; cat game.out; fail=1; return; fi
  echo "ok: $name ($(( (t1 - t0) / 1000000 )) ms)"
}

open_water='5000,0,5001,1,9\r\n-1\r\n'
crash_at_once='280,95,320,112,4\r\n600,0,601,1,9\r\n-1\r\n'
run "title wait, window closed" "$open_water" "" close ""
run "title wait, SIGTERM" "$open_water" "" term ""
run "title wait, SIGINT" "$open_water" "" int ""
run "file-name prompt, window closed" "$open_water" "F10 k" close ""
run "crash wait, window closed" "$crash_at_once" "shift" close '"event":"crash"'
run "melody, window closed" '-1\r\n-1\r\n' "shift" close '"event":"complete"'
run "end-of-game pause, window closed" "" "shift" close '"event":"victory"'
run "fatal report, window closed" "-" "shift" close '"event":"fatal"'
run "fatal report, SIGTERM" "-" "shift" term '"event":"fatal"'

# No audio device: the game plays on silently, through the melody, to the end.
SDL_AUDIODRIVER=no-such-driver run "no audio device, melody played silently" '-1\r\n' "shift" close '"event":"victory"'

# The melody was cut short: no beep of the reset that follows it.
run "melody cut short" '-1\r\n-1\r\n' "shift" close '"event":"complete"'
if [ "$(grep -c '"event":"bell"' trace.jsonl)" != 1 ]; then
  echo "FAIL: the melody was not cut short:"; cat trace.jsonl; fail=1
fi
exit $fail
