#!/usr/bin/env bash
# Faults around the game program ($MAREVOL): course files that cannot be read,
# memory running out in the game, an enormous course file, and a start without
# a display.
set -u
# shellcheck source=data/checks.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/checks.sh"
work=$(mktemp -d); trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
cd "$work"
printf 'wait Shift\n' >title.script
chmod 644 title.script

# The fatal report names the message and ends with status 1, before any frame.
fatal_case() {  # fatal_case NAME MESSAGE [RUNNER...]
  local name=$1 message=$2
  shift 2
  rm -f t.jsonl
  "$@" "$MAREVOL" --headless --script title.script --frames 5 --trace t.jsonl >out.txt 2>&1
  check "$name: status" 1 $?
  contains "$name: report" out.txt "$message in module MAREVOL2 at address "
  check "$name: no frame" 0 "$(grep -c '"frame"' t.jsonl)"
}

# A directory where the course file should be.
mkdir marevol.dat
fatal_case "course file is a directory" "Bad file name"
rmdir marevol.dat

# A file that may not be read. Root reads any file, so root runs the game as
# an unprivileged user for this case.
printf '29000,0,30000,1,9\r\n-1\r\n' >marevol.dat
chmod 000 marevol.dat
if [ "$(id -u)" != 0 ]; then
  fatal_case "unreadable course file" "Permission denied"
elif command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
  chmod 777 "$work"  # the trace is written here
  fatal_case "unreadable course file (as nobody)" "Permission denied" \
    setpriv --reuid=nobody --regid=nogroup --clear-groups --
  chmod 755 "$work"
else
  echo "skip: unreadable course file (root, and no setpriv or no user nobody)"
fi
rm -f marevol.dat

# Memory running out in the game (the course file's buffer, allocated when the
# game opens the file after the title, cannot be had) is the game's fatal
# report "Out of memory", status 1: every output is finished first (the trace
# with the report's event, the recording with its end line, the screen dump),
# then standard error says so. The helper replaces the allocator, which the
# address sanitizer's runtime must own, so that build does not run this case.
if [ -z "${MAREVOL_FAILING_NEW:-}" ] || [ ! -f "$MAREVOL_FAILING_NEW" ]; then
  echo "skip: memory running out in the game (no failing-allocation helper)"
elif grep -qa __asan_init "$MAREVOL"; then
  echo "skip: memory running out in the game (the address sanitizer owns the allocator)"
else
  cp "$MAREVOL_SOURCE_DIR/data/marevol.dat" marevol.dat
  MAREVOL_FAIL_NEW_SIZE=65536 LD_PRELOAD="$MAREVOL_FAILING_NEW" "$MAREVOL" --headless --script title.script \
    --record oom.script --trace oom.jsonl --dump-screen oom.pgm >out.txt 2>err.txt
  check "out of memory: status" 1 $?
  contains "out of memory: the report" out.txt "Out of memory in module MAREVOL2 at address "
  check "out of memory: the trace ends with the report's event" '{"event":"fatal","message":"Out of memory"}' \
    "$(tail -n 1 oom.jsonl)"
  check "out of memory: the recording's end line" "# session ended in frame 0" "$(tail -n 1 oom.script)"
  check "out of memory: the screen dump" 128014 "$(stat -c %s oom.pgm 2>/dev/null)"
  check "out of memory: standard error, last" "marevol: out of memory while the game ran" "$(tail -n 1 err.txt)"
  rm -f marevol.dat
fi

# An enormous file (500 MB, sparse) with a course at its start: the game starts
# and races without reading the file into memory.
printf '29000,0,30000,1,9\r\n-1\r\n' >marevol.dat
truncate -s 500M marevol.dat
rss=$(peak_kb "$MAREVOL" --headless --script title.script --frames 50 --trace t.jsonl)
check "enormous course file: status" 0 $?
check "enormous course file: frames" 50 "$(grep -c '"frame"' t.jsonl)"
if [ "$rss" = none ]; then
  echo "skip: peak memory of the enormous course file (no /usr/bin/time)"
elif [ "$rss" -lt 262144 ]; then
  echo "ok: enormous course file: peak resident memory $rss kB"
else
  echo "FAIL: enormous course file: peak resident memory $rss kB"; fail=1
fi
rm -f marevol.dat

# No display: without --headless, and with nothing to show a window on, the
# program says so and ends with status 2 (also when it was built without a
# desktop backend). It must not fall back to an invisible window and play on.
"$MAREVOL" --help >out.txt 2>&1
check "--help works" 0 $?
printf '29000,0,30000,1,9\r\n-1\r\n' >marevol.dat
timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR "$MAREVOL" >out.txt 2>err.txt </dev/null
check "no display: status" 2 $?
contains "no display: the way out is named" err.txt "--headless"
check "no display: nothing on standard output" 0 "$(wc -c <out.txt | tr -d ' ')"

exit $fail
