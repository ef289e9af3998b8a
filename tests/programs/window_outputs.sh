#!/usr/bin/env bash
# The window's own outputs are checked too: an exit screenshot that cannot be
# written, or an F12 picture on a full disk, is reported and gives exit status
# 3, while the game runs to its normal end.
set -euo pipefail

# shellcheck source=data/window_test.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/window_test.sh" Xvfb xdotool

fail=0
printf '29000,0,30000,1,9\r\n-1\r\n' >marevol.dat
printf 'wait Shift\n' >title.script

# --screenshot at the end of a replay in the window, onto a full disk.
set +e
"$MAREVOL" --replay title.script --frames 5 --fps 0 --scale 1 --screenshot /dev/full --trace t.jsonl >out.txt 2>err.txt
status=$?
set -e
if [ "$status" = 3 ] && grep -qF "cannot write /dev/full: No space left on device" err.txt &&
   [ "$(grep -c '"frame"' t.jsonl)" = 5 ]; then
  echo "ok: exit screenshot on a full disk: status 3, reported, 5 frames played"
else
  echo "FAIL: exit screenshot on a full disk: status $status"; cat err.txt; fail=1
fi

# F12 in a folder on a full disk (a small tmpfs, where the tests run as root).
if [ "$(id -u)" = 0 ] && mkdir full && mount -t tmpfs -o size=4k tmpfs full 2>/dev/null; then
  head -c 4096 /dev/zero >full/filler 2>/dev/null || true
  (cd full && exec "$MAREVOL" --course-file "$tmp/marevol.dat" --scale 1 --no-aspect >../out.txt 2>../err.txt) &
  game=$!
  window=$(game_window)
  sleep 0.5
  xdotool key --window "$window" F12
  sleep 0.5
  kill -TERM "$game"
  set +e
  wait "$game"
  status=$?
  set -e
  game=""
  # The game has ended, but the system may still hold the folder for a
  # moment (a sanitizer build's exit takes longer): try again, then detach.
  for _ in $(seq 1 40); do umount full 2>/dev/null && break; sleep 0.25; done
  if mountpoint -q full; then umount -l full; fi
  if [ "$status" = 3 ] && grep -qF "No space left on device" err.txt; then
    echo "ok: F12 on a full disk: status 3, reported"
  else
    echo "FAIL: F12 on a full disk: status $status"; cat err.txt; fail=1
  fi
else
  echo "skip: F12 on a full disk (not root, or no tmpfs)"
fi
exit $fail
