# The common start of the window tests, sourced with the tools the test needs:
#   . "$MAREVOL_SOURCE_DIR/tests/programs/data/window_test.sh" Xvfb xdotool ...
# Skips the test (status 0) when the build has no desktop backend, fails when a
# tool is missing, and leaves the test in a fresh directory ($tmp) with its own
# X server running. $data is this directory; a game started in the background
# with its pid in $game is killed when the test ends. start_window_manager
# runs openbox on that server (for focus, minimising and the usable area).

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
