#!/usr/bin/env bash
# A headless run ended from outside: SIGINT, SIGTERM and SIGHUP end it as a
# closed window does (status 0, the recording with its end line, the trace
# complete to its last line); even kill -9 leaves only whole lines, written
# out at most about 100 ms before.
set -u
# shellcheck source=data/checks.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/checks.sh"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'wait Shift\n' >title.script
# Two million courses of only a terminator: each is completed in its first
# frame, so the run goes on for minutes unless it is stopped.
python3 -c "import sys; sys.stdout.buffer.write(b'-1\r\n' * 2000000)" >marevol.dat
last_byte() { tail -c 1 "$1" | od -An -tx1 | tr -d ' '; }

# start_run: the game in the background, until its trace has grown.
start_run() {
  rm -f r.script t.jsonl
  "$MAREVOL" --headless --quiet --script title.script --record r.script --trace t.jsonl >out.txt 2>&1 &
  game=$!
  # (Up to 30 s: the machine may be busy.)
  for _ in $(seq 1 600); do
    [ -s t.jsonl ] && [ "$(wc -c <t.jsonl)" -gt 400000 ] && break
    sleep 0.05
  done
}

for sig in INT TERM HUP; do
  start_run
  kill -"$sig" "$game"
  wait "$game"
  check "SIG$sig: status" 0 $?
  check "SIG$sig: the trace ends at a line end" 0a "$(last_byte t.jsonl)"
  end=$(tail -n 1 r.script)
  case "$end" in
    "# session ended in frame "*) echo "ok: SIG$sig: the recording has its end line" ;;
    *) echo "FAIL: SIG$sig: the recording ends with '$end'"; fail=1 ;;
  esac
  # The recording's last frame is the trace's last (or the one under way).
  n=${end##* }
  traced=$(grep -c '"frame"' t.jsonl)
  if [ "$n" -ge "$traced" ] && [ "$n" -le $((traced + 1)) ]; then
    echo "ok: SIG$sig: the recording reaches the traced frames ($n, $traced)"
  else
    echo "FAIL: SIG$sig: recording ends in frame $n, the trace has $traced frames"; fail=1
  fi
done

# kill -9: nothing can be finished, but what is in the files is whole lines,
# and they hold the run up to its last moments: the two files stop within a
# few hundred frames of each other.
start_run
sleep 0.3
kill -9 "$game"
wait "$game" 2>/dev/null
check "kill -9: the trace ends at a line end" 0a "$(last_byte t.jsonl)"
check "kill -9: the recording ends at a line end" 0a "$(last_byte r.script)"
traced=$(grep -c '"frame"' t.jsonl)
recorded=$(grep -c '^clock ' r.script)
if [ "$traced" -gt 1000 ] && [ "$recorded" -gt 1000 ]; then
  echo "ok: kill -9: $traced frames traced, $recorded recorded"
else
  echo "FAIL: kill -9: only $traced frames traced, $recorded recorded"; fail=1
fi
exit $fail
