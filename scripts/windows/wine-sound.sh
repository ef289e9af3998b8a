#!/usr/bin/env bash
# The sound of the Windows build under wine, as a player hears it: three runs
# in a row through a private PulseAudio server whose only sink is a null sink
# (48 kHz float mono), recorded from its monitor. Each run plays two melodies
# (two courses won at once); every note must be 449.7 ms, every silence
# 63.5 ms, with no gap inside a note and no note cut short.
#   scripts/windows/wine-sound.sh MAREVOL.EXE WORK-DIR
# Needs pulseaudio, pulseaudio-utils (pactl, parec) and xvfb-run; takes
# WINEPREFIX and the rest of scripts/windows/wine-env.sh from the caller.
set -euo pipefail
exe=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
rhythm=$here/../../tests/programs/data/melody_rhythm.py
unset SDL_AUDIODRIVER
for tool in pulseaudio pactl parec xvfb-run; do
  command -v "$tool" >/dev/null || { echo "wine-sound: no $tool (scripts/windows.sh installs it)" >&2; exit 1; }
done
mkdir -p "$work"
failures=0

one_run() {  # one_run DIR: plays the melodies once; prints the rhythm
  local dir=$1
  mkdir -p "$dir/pulse"
  # The server keeps its state and socket here, not in the home folder.
  export PULSE_RUNTIME_PATH=$dir/pulse PULSE_STATE_PATH=$dir/pulse PULSE_SERVER=unix:$dir/pulse/native
  HOME=$dir/pulse pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes \
    -L "module-native-protocol-unix socket=$dir/pulse/native" \
    -L "module-null-sink sink_name=null rate=48000 format=float32le channels=1" >"$dir/pulse.log" 2>&1 &
  local server=$! _
  for _ in $(seq 200); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
  pactl set-default-sink null
  parec --device=null.monitor --format=float32le --rate=48000 --channels=1 --raw >"$dir/sound.raw" &
  local recorder=$!
  printf -- '-1\r\n-1\r\n' >"$dir/marevol.dat"
  printf 'wait Shift\n' >"$dir/melodies.script"
  # Wine's session keeps the display of its first program: a fresh one each run.
  wineserver -w
  (cd "$dir" && exec timeout 120 xvfb-run -a wine "$exe" --scale 1 --replay melodies.script \
     --trace trace.jsonl >game.out 2>&1) &
  local game=$!
  for _ in $(seq 1200); do
    grep -q '"event":"victory"' "$dir/trace.jsonl" 2>/dev/null && break
    sleep 0.1
  done
  # The last bell rings after the victory's last silence.
  sleep 1.5
  kill "$recorder"
  wait "$recorder" 2>/dev/null || true
  kill "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  kill "$server"
  wait "$server" 2>/dev/null || true
  python3 "$rhythm" "$dir/sound.raw" 48000
}

for run in 1 2 3; do
  one_run "$work/run-$run" >"$work/rhythm-$run.txt"
  echo "wine-sound: run $run: $(tr '\n' ' ' <"$work/rhythm-$run.txt")"
  # Each melody: 7 notes, each followed by a silence; the bell (120 ms) rings
  # with the first note of a melody, within it, and after its last silence.
  if ! awk '
    function near(v, want) { return v >= want - 1 && v <= want + 1 }
    $1 == "note" && near($2, 449.70) { notes++; next }
    $1 == "note" && near($2, 119.98) { bells++; next }
    $1 == "silence" && near($2, 63.52) { silences++; next }
    $1 == "silence" && $2 > 300 { pauses++; next }
    { bad = 1 }
    END { exit !(bad == 0 && notes == 14 && silences == 14 && bells == 2) }' "$work/rhythm-$run.txt"; then
    echo "wine-sound: FAIL: run $run is not the melodies to the sample" >&2
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
