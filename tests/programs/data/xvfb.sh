# Shared by the window tests: a private X server for the test.
#   start_xvfb WIDTHxHEIGHTxDEPTH   starts Xvfb on a free display, exports DISPLAY
#   stop_xvfb                       stops it again (also done by the caller's exit trap)
#   xvfb_report                     says on standard error whether it still runs, and its log
# Xvfb picks the display itself (-displayfd), so tests that run at the same
# time never race for a display number. Its root window is black (-br), so a
# window not yet drawn photographs black, never as the default pattern. It
# does not reset when its last client leaves (-noreset): a test that runs
# games one after another keeps one server from start to end.

XVFB_PID=""
XVFB_DIR=""

start_xvfb() {
  local screen="${1:-1024x768x24}"
  XVFB_DIR=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 "$screen" -br -noreset -nolisten tcp 3>"$XVFB_DIR/display" >"$XVFB_DIR/log" 2>&1 &
  XVFB_PID=$!
  # Up to a minute: a loaded machine can be slow to start it.
  local _
  for _ in $(seq 1 600); do
    if [ -s "$XVFB_DIR/display" ]; then
      DISPLAY=":$(head -n 1 "$XVFB_DIR/display" | tr -d '[:space:]')"
      export DISPLAY
      return 0
    fi
    if ! kill -0 "$XVFB_PID" 2>/dev/null; then
      echo "Xvfb did not start:" >&2
      cat "$XVFB_DIR/log" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "Xvfb did not report its display" >&2
  return 1
}

xvfb_report() {
  if kill -0 "$XVFB_PID" 2>/dev/null; then echo "Xvfb on $DISPLAY still runs; its log:" >&2
  else echo "Xvfb on $DISPLAY has ended; its log:" >&2; fi
  cat "$XVFB_DIR/log" >&2 || true
}

stop_xvfb() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  fi
  if [ -n "$XVFB_DIR" ]; then rm -rf "$XVFB_DIR"; XVFB_DIR=""; fi
}
