# The common start of the window tests, sourced with the tools the test needs:
#   . "$MAREVOL_SOURCE_DIR/tests/programs/data/window_test.sh" Xvfb xdotool ...
# Skips the test (status 0) when the build has no desktop backend, fails when a
# tool is missing, and leaves the test in a fresh directory ($tmp) with its own
# X server running. $data is this directory; a game started in the background
# with its pid in $game is killed when the test ends. start_window_manager
# runs openbox on that server (for focus, minimising and the usable area).
#
# The tests wait for what they need to see (a window, a picture, a line of the
# trace) instead of sleeping a fixed time: on a loaded machine, or in the
# sanitizer build, the game may take many times longer than on an idle one.
# Each wait fails only after $WINDOW_TEST_DEADLINE seconds (default 60).

if [ "${MAREVOL_HAVE_SDL:-OFF}" != "ON" ]; then
  echo "skipped: this build has no desktop backend (SDL2 not found)"
  exit 0
fi
for tool in "$@"; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps.sh installs it)" >&2; exit 1; }
done

data="$MAREVOL_SOURCE_DIR/tests/programs/data"
# Sanitizer builds: leaks of the system libraries behind the window are not ours.
export LSAN_OPTIONS="suppressions=$data/lsan-suppressions.txt:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
tmp=$(mktemp -d)
# shellcheck source=xvfb.sh
. "$data/xvfb.sh"
game=""
wm=""
window_test_cleanup() {
  if [ -n "$game" ]; then kill -9 "$game" 2>/dev/null || true; fi
  if [ -n "$wm" ]; then kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; fi
  stop_xvfb
  rm -rf "$tmp"
}
trap window_test_cleanup EXIT
cd "$tmp"
# The game's settings file goes here, not into the home folder.
export XDG_CONFIG_HOME="$tmp/config"
start_xvfb "${WINDOW_TEST_SCREEN:-1024x768x24}"

WINDOW_TEST_DEADLINE=${WINDOW_TEST_DEADLINE:-60}

# wait_until COMMAND...: runs COMMAND every 50 ms until it succeeds; status 1
# when the deadline passes first.
wait_until() {
  local deadline=$((SECONDS + WINDOW_TEST_DEADLINE))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# game_window: prints the id of the game's window once it exists; fails when
# the game ($game) ends first or the deadline passes.
game_window() {
  local deadline=$((SECONDS + WINDOW_TEST_DEADLINE)) id
  while [ "$SECONDS" -lt "$deadline" ]; do
    id=$(xdotool search --name "^MAREVOL II" 2>/dev/null | head -n 1) || true
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    if [ -n "$game" ] && ! kill -0 "$game" 2>/dev/null; then
      echo "the game ended before its window was found" >&2
      xvfb_report
      return 1
    fi
    sleep 0.05
  done
  echo "no game window after $WINDOW_TEST_DEADLINE s" >&2
  return 1
}

# shows_picture WINDOW [BEFORE.xwd]: the window shows something other than
# black (or than BEFORE). The game draws its picture when it begins to wait, so
# keys sent after this reach that wait. The photograph is left in $tmp/shown.xwd.
shows_picture() {
  xwd -silent -id "$1" -out "$tmp/shown.xwd" 2>/dev/null &&
    python3 "$data/window_picture.py" changed "$tmp/shown.xwd" ${2:+"$2"} 2>/dev/null
}

# wait_picture WINDOW [BEFORE.xwd]: waits for shows_picture; a copy of the
# picture seen is left in $tmp/seen.xwd (for the next wait's BEFORE).
wait_picture() {
  if wait_until shows_picture "$@"; then cp "$tmp/shown.xwd" "$tmp/seen.xwd"; return 0; fi
  echo "the window showed no ${2:+new }picture within $WINDOW_TEST_DEADLINE s" >&2
  return 1
}

# in_trace TEXT [FILE]: FILE (default trace.jsonl) holds TEXT. The game writes
# its trace out before every wait, so the text is there once the wait begins.
in_trace() { grep -qF -- "$1" "${2:-trace.jsonl}" 2>/dev/null; }

# game_ended: the game ($game) is no longer running.
game_ended() { ! kill -0 "$game" 2>/dev/null; }

# stop_game: ends the game ($game) with SIGTERM and waits for it. A game held
# in a desktop call that never returns (a window the window manager never
# maps) cannot act on the first request; a second one ends it at once. Fails,
# after kill -9, when even that does not end it within 10 s.
stop_game() {
  local WINDOW_TEST_DEADLINE=10
  kill "$game" 2>/dev/null || true
  if ! wait_until game_ended; then
    echo "note: the game did not end on SIGTERM within 10 s; a second one" >&2
    kill "$game" 2>/dev/null || true
    if ! wait_until game_ended; then
      echo "the game did not end on a second SIGTERM either" >&2
      kill -9 "$game" 2>/dev/null || true
      wait "$game" 2>/dev/null || true
      game=""
      return 1
    fi
  fi
  wait "$game" 2>/dev/null || true
  game=""
}

start_window_manager() {
  # Ready when it has claimed the screen's window manager selection. On a
  # loaded machine the first connection can fail: up to five tries.
  local try i
  for try in 1 2 3 4 5; do
    openbox --sm-disable >"$tmp/wm.log" 2>&1 &
    wm=$!
    for i in $(seq 1 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
      kill -0 "$wm" 2>/dev/null || break
      sleep 0.1
    done
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
    wm=""
    sleep 0.5
  done
  echo "openbox did not start:" >&2
  cat "$tmp/wm.log" >&2
  return 1
}
