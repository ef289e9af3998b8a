# Shared by the window tests: a private X server for the test.
#   start_xvfb WIDTHxHEIGHTxDEPTH   starts Xvfb on a free display, exports DISPLAY
#   stop_xvfb                       stops it again (also done by the caller's exit trap)
# Xvfb picks the display itself (-displayfd), so tests that run at the same
# time never race for a display number. Its root window is black (-br), so a
# window not yet drawn photographs black, never as the default pattern.

XVFB_PID=""

start_xvfb() {
  local screen="${1:-1024x768x24}" dir
  dir=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 "$screen" -br -nolisten tcp 3>"$dir/display" >"$dir/log" 2>&1 &
  XVFB_PID=$!
  # Up to a minute: a loaded machine can be slow to start it.
  local i
  for i in $(seq 1 600); do
    if [ -s "$dir/display" ]; then
      export DISPLAY=":$(head -n 1 "$dir/display" | tr -d '[:space:]')"
      rm -rf "$dir"
      return 0
    fi
    if ! kill -0 "$XVFB_PID" 2>/dev/null; then
      echo "Xvfb did not start:" >&2
      cat "$dir/log" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "Xvfb did not report its display" >&2
  return 1
}

stop_xvfb() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  fi
}
