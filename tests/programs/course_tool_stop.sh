#!/usr/bin/env bash
# An interrupted marevol-course check leaves nothing in the temporary folder:
# Ctrl+C, SIGTERM and SIGHUP end it by that signal, with its spool removed.
set -u
# shellcheck source=data/checks.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/checks.sh"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# Enough courses that the check runs for seconds: the first course of the
# default file, many times.
end=$(grep -abo -- '-1' "$MAREVOL_SOURCE_DIR/data/marevol.dat" | head -n 1 | cut -d: -f1)
head -c "$((end + 4))" "$MAREVOL_SOURCE_DIR/data/marevol.dat" >one.dat
for _ in $(seq 100); do cat one.dat; done >hundred.dat
for _ in $(seq 200); do cat hundred.dat; done >many.dat
mkdir tmp
for signal in INT TERM HUP; do
  TMPDIR=$work/tmp "$MAREVOL_COURSE" check many.dat >out.txt 2>&1 &
  pid=$!
  # Once the spool folder is there, the check is under way.
  for _ in $(seq 200); do [ -n "$(ls tmp)" ] && break; sleep 0.02; done
  check "$signal: the spool folder was made" 1 "$(find tmp -mindepth 1 -maxdepth 1 | wc -l)"
  kill -s "$signal" "$pid"
  wait "$pid"
  status=$?
  check "$signal: ended by the signal" "$((128 + $(kill -l "$signal")))" "$status"
  check "$signal: nothing left in the temporary folder" "" "$(ls -A tmp)"
  rm -rf tmp/*
done
exit $fail
