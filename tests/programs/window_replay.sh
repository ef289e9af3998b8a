#!/usr/bin/env bash
# The real window, under Xvfb, shows what the headless run computes.
#
# A short replay (tests/programs/data/window_replay.txt) runs in the window and
# headless. The window run must write the same trace, and its picture must be
# the headless screen dump through the palette, colour for colour:
#   - photographed from the X server (xwd) during the one-second crash wait,
#     against the dump of the crash frame;
#   - read back from the window at the end (--screenshot), against the final dump;
# with square pixels at scale 1 (640 x 200) and 2 (1280 x 400, every pixel an
# even 2 x 2 block), and in the default 4:3 shape at 640 x 480, where the
# picture must be crisp (see data/window_picture.py).
set -euo pipefail

WINDOW_TEST_SCREEN=1600x1200x24
# shellcheck source=data/window_test.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/window_test.sh" Xvfb xwd xdotool python3
cp "$data/window_course.dat" marevol.dat
script="$data/window_replay.txt"
check() { python3 "$data/window_picture.py" "$@"; }

# Headless: the crash frame and the end of the run.
"$MAREVOL" --headless --quiet --replay "$script" --frames 60 --trace headless.jsonl --dump-screen final.pgm
crash=$(grep -m1 '"end":"crash"' headless.jsonl | sed 's/^{"frame":\([0-9]*\),.*/\1/')
if [ -z "$crash" ]; then
  echo "the replay was meant to crash before frame 60" >&2
  exit 1
fi
"$MAREVOL" --headless --quiet --replay "$script" --frames "$crash" --dump-screen crash.pgm
echo "crash in frame $crash"


# Runs the replay in the window with the given options while photographing the
# window every 50 ms; the photographs land in shots-NAME/.
run_window() {
  local name=$1
  shift
  mkdir "shots-$name"
  "$MAREVOL" --replay "$script" --frames 60 --trace "window-$name.jsonl" --screenshot "window-$name.png" "$@" &
  game=$!
  local i=0 window
  window=$(game_window)
  while kill -0 "$game" 2>/dev/null; do
    xwd -silent -id "$window" -out "shots-$name/$(printf %04d $i).xwd" 2>/dev/null || true
    i=$((i + 1))
    sleep 0.05
  done
  wait "$game"
  game=""
  cmp headless.jsonl "window-$name.jsonl"
}

# The photographs, the one seen most often first (the crash wait shows one
# picture for a whole second), empty ones (taken before the window was
# mapped) left out.
shots() {
  find "shots-$1" -name '*.xwd' -size +1k -print0 | xargs -0 -r md5sum | sort | awk '
    { n[$1]++; if (!($1 in f)) f[$1] = $2 }
    END { for (h in n) print n[h], f[h] }' | sort -rn | awk '{ print $2 }'
}

run_window square1 --scale 1 --no-aspect
# shellcheck disable=SC2046
check any crash.pgm 1 1 $(shots square1)
check exact final.pgm window-square1.png 1 1

run_window square2 --scale 2 --no-aspect --fps 0
# shellcheck disable=SC2046
check any crash.pgm 2 2 $(shots square2)
check exact final.pgm window-square2.png 2 2

run_window shape --scale 1 --fps 0
check shape final.pgm window-shape.png

echo "window pictures match the headless dumps"
