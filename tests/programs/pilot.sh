#!/usr/bin/env bash
# marevol-pilot, the autopilot that found the committed replays of the
# default courses, finds them again byte for byte, with one thread and with
# three: the course tool's solve searches with a coarser grain of its own, and
# the pilot's search must stay the one the replays came from.
set -u
# shellcheck source=data/checks.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/checks.sh"
enter_work_dir
for threads in 1 3; do
  "$MAREVOL_PILOT" --threads "$threads" "$MAREVOL_SOURCE_DIR/data/marevol.dat" "out-$threads" >pilot.txt 2>&1
  check "$threads thread(s): status" 0 $?
  check "$threads thread(s): the committed replays" same \
    "$(diff -r "out-$threads" "$MAREVOL_SOURCE_DIR/data/replays" >diff.txt && echo same || head -c 400 diff.txt)"
done
exit $fail
