#!/usr/bin/env bash
# Measures the desktop window as a player uses it, under Xvfb with a window
# manager (openbox) and xdotool:
#   - CPU of the game while racing (the replay of the last default course) in
#     a 3840 x 2880 window, in 4K fullscreen (3840 x 2160) and at 640 x 480;
#   - CPU while the race is paused (Pause key);
#   - unpaced frames per second in the window (--fps 0);
#   - key-to-picture latency, median and worst of 25 (Space -> "HM:on", Right
#     -> the boat turned), with bench/window/key_latency.c;
#   - the melody's notes and silences through SDL's disk audio driver, 3 runs,
#     and through a PulseAudio null sink when PulseAudio is installed.
#
#   scripts/window_bench.sh [GAME-BINARY]     (default: build-release/marevol)
#
# CPU is the game process's user + system time over MAREVOL_WINDOW_SECONDS
# (default 30) from 12 s into the replay (courses 2 and 3, one melody between),
# as a share of one core. The figures vary with the
# machine's load: compare runs made one after the other.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${MAREVOL_WINDOW_SECONDS:-30}
game=${1:-}
if [ -z "$game" ]; then
  ./scripts/deps.sh
  cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build-release -j"$(nproc)" --target marevol >/dev/null
  game="$root/build-release/marevol"
fi
for tool in Xvfb openbox xdotool cc python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps.sh installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
cc -O2 -o "$work/key_latency" bench/window/key_latency.c -lX11 -lXtst
# shellcheck source=../tests/programs/data/xvfb.sh
. tests/programs/data/xvfb.sh
pid=""; wm=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
cp "$root/data/marevol.dat" .
replay="$root/data/replays/all.script"

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

screen() {  # screen WxH: a fresh X server and window manager
  [ -n "$wm" ] && { kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null || true; wm=""; }
  stop_xvfb
  start_xvfb "$1x24"
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  sleep 0.5
}
start_game() {  # start_game OPTION...: the game in the background, $pid and $window
  "$game" --mute "$@" >game.out 2>&1 &
  pid=$!
  window=$(timeout 20 xdotool search --sync --name "^MAREVOL II" | head -n 1)
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
}
stop_game() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; pid=""; }
cpu_share() {  # cpu_share SECONDS: the game's CPU as a percentage of one core
  local a b
  a=$(ticks "$pid"); sleep "$1"; b=$(ticks "$pid")
  awk -v d=$((b - a)) -v hz="$hz" -v s="$1" 'BEGIN { printf "%.2f", 100 * d / hz / s }'
}
racing_cpu() {  # racing_cpu SCREEN OPTION...: from 12 s on (course 2, racing)
  screen "$1"; shift
  start_game --replay "$replay" "$@"
  sleep 12
  local c; c=$(cpu_share "$seconds")
  stop_game
  echo "$c"
}

echo "racing CPU, % of one core ($seconds s of the default courses' replay):"
echo "  3840 x 2880 window:    $(racing_cpu 3840x2880 --scale 6)"
echo "  4K fullscreen:         $(racing_cpu 3840x2160 --fullscreen)"
echo "  640 x 480 window:      $(racing_cpu 1600x1200 --scale 1)"

screen 1600x1200
start_game --replay "$replay" --scale 1
sleep 3
xdotool key --window "$window" Pause
sleep 1
echo "paused (Pause key), % of one core: $(cpu_share "$seconds")"
stop_game

# Unpaced: a boat left to drift on open water (it first crashes in frame
# 1338), 1300 frames timed against 1 frame so that start-up and the title do
# not count; the best of 5 runs of each.
printf '5000,0,5001,1,9\r\n-1\r\n' >open.dat
printf 'wait Shift\n' >idle.script
run_time() {  # run_time FRAMES: nanoseconds of the best of 5 unpaced runs
  local best="" t0 t1 i
  for i in 1 2 3 4 5; do
    t0=$(date +%s%N)
    "$game" --mute --scale 1 --fps 0 --course-file open.dat --replay idle.script --frames "$1" >/dev/null 2>&1
    t1=$(date +%s%N)
    if [ -z "$best" ] || [ $((t1 - t0)) -lt "$best" ]; then best=$((t1 - t0)); fi
  done
  echo "$best"
}
one=$(run_time 1); all=$(run_time 1300)
awk -v ns=$((all - one)) 'BEGIN { printf "unpaced window: %.0f frames/s\n", 1299 / (ns / 1e9) }'

# Latency: a course of open water, the title ended, then 25 keys each.
printf '5000,0,5001,1,9\r\n-1\r\n' >open.dat
start_game --scale 1 --no-aspect --course-file open.dat
xdotool key --window "$window" shift
sleep 1.5
echo "Space -> HM:on (ms):      $("$work/key_latency" "$window" space 0 70 100 20 25 | tail -n 1)"
echo "Right -> boat turned (ms): $("$work/key_latency" "$window" Right 270 95 80 60 25 | tail -n 1)"
stop_game

# The melody through the disk driver: two courses won at once.
printf -- '-1\r\n-1\r\n' >melody.dat
for run in 1 2 3; do
  rm -f sound.raw trace.jsonl
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=sound.raw "$game" --scale 1 --course-file melody.dat --trace trace.jsonl >/dev/null 2>&1 &
  pid=$!
  window=$(timeout 20 xdotool search --sync --name "^MAREVOL II" | head -n 1)
  sleep 0.3
  xdotool key --window "$window" shift
  for _ in $(seq 1 300); do grep -q '"event":"victory"' trace.jsonl 2>/dev/null && break; sleep 0.05; done
  sleep 0.3
  stop_game
  python3 "$root/tests/programs/data/melody_rhythm.py" sound.raw 48000 | awk -v run="$run" '
    $1 == "note" && $2 > 300 && $2 < 460 { n++; if (!nmin || $2 < nmin) nmin = $2; if ($2 > nmax) nmax = $2 }
    $1 == "silence" && $2 < 300 { s++; if (!smin || $2 < smin) smin = $2; if ($2 > smax) smax = $2 }
    END { printf "melody run %d: %d notes %.2f..%.2f ms, %d silences %.2f..%.2f ms\n", run, n, nmin, nmax, s, smin, smax }'
done

# The same through a PulseAudio null sink (when pulseaudio and parec are
# installed: apt-get install pulseaudio pulseaudio-utils), recorded from its
# monitor.
if command -v pulseaudio >/dev/null && command -v parec >/dev/null; then
  export PULSE_RUNTIME_PATH="$work/pulse"
  mkdir -p "$PULSE_RUNTIME_PATH"
  HOME="$work" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disallow-exit \
    -L "module-null-sink sink_name=bench format=float32le rate=48000 channels=1" \
    -L "module-native-protocol-unix socket=$work/pulse.socket auth-anonymous=1" >pulse.log 2>&1 &
  pulse=$!
  sleep 1.5
  export PULSE_SERVER="unix:$work/pulse.socket"
  for run in 1 2 3; do
    rm -f sound.raw trace.jsonl
    parec -d bench.monitor --format=float32le --rate=48000 --channels=1 --raw >sound.raw &
    rec=$!
    sleep 0.3
    SDL_AUDIODRIVER=pulseaudio "$game" --scale 1 --course-file melody.dat --trace trace.jsonl >/dev/null 2>&1 &
    pid=$!
    window=$(timeout 20 xdotool search --sync --name "^MAREVOL II" | head -n 1)
    sleep 0.3
    xdotool key --window "$window" shift
    for _ in $(seq 1 300); do grep -q '"event":"victory"' trace.jsonl 2>/dev/null && break; sleep 0.05; done
    sleep 0.5
    stop_game
    kill "$rec"; wait "$rec" 2>/dev/null || true
    python3 "$root/tests/programs/data/melody_rhythm.py" sound.raw 48000 | awk -v run="$run" '
      $1 == "note" && $2 > 125 && $2 < 460 { n++; if (!nmin || $2 < nmin) nmin = $2; if ($2 > nmax) nmax = $2 }
      $1 == "silence" && $2 < 300 { s++; if (!smin || $2 < smin) smin = $2; if ($2 > smax) smax = $2 }
      END { printf "PulseAudio run %d: %d notes %.2f..%.2f ms, %d silences %.2f..%.2f ms\n", run, n, nmin, nmax, s, smin, smax }'
  done
  kill "$pulse"; wait "$pulse" 2>/dev/null || true
else
  echo "PulseAudio: not installed, left out"
fi
