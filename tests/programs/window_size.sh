#!/usr/bin/env bash
# The window's opening size on a 1366 x 768 laptop screen: the largest 4:3
# picture that fits with its frame (960 x 720), square pixels by whole
# factors (1280 x 400), and --scale as asked.
set -euo pipefail

WINDOW_TEST_SCREEN=1366x768x24
# shellcheck source=data/window_test.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/window_test.sh" Xvfb xdotool openbox xprop
start_window_manager
fail=0
printf '5000,0,5001,1,9\r\n-1\r\n' >marevol.dat
size_of() {  # size_of OPTION...: the game window's size as WxH
  "$MAREVOL" --mute "$@" >game.out 2>&1 &
  game=$!
  local window
  window=$(game_window)
  sleep 0.3
  xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p'
  kill "$game"
  wait "$game" || true
  game=""
}
while read -r expected options; do
  # shellcheck disable=SC2086
  got=$(size_of $options)
  if [ "$got" = "$expected" ]; then echo "ok: ${options:-default}: $got"; else echo "FAIL: ${options:-default}: $got, not $expected"; fail=1; fi
done <<'CASES'
960x720
1280x400 --no-aspect
640x480 --scale 1
1280x960 --scale 2
640x200 --scale 1 --no-aspect
CASES
exit $fail
