#!/usr/bin/env bash
# Builds the Release configuration, runs the benchmark suite, then runs the game
# binary headless for 100 000 frames on the heaviest default course and on the
# course of 30 large obstacles, and reports each run's peak resident memory and
# frames per second.
#
#   scripts/bench.sh [BENCHMARK OPTIONS...]     e.g. --benchmark_filter=Frame
#
# Environment: MAREVOL_BENCH_BUILD (build directory, default build-release),
# MAREVOL_BENCH_FRAMES (frames of the whole-program runs, default 100000),
# MAREVOL_BENCH_SDL (ON/OFF: build the game binary with its desktop backend,
# default ON), MAREVOL_BENCH_COURSES (course file to take the heaviest course
# from, default data/marevol.dat), MAREVOL_BENCH_SKIP_SUITE=1 (only the runs).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
# A fresh machine: the packages the build needs first.
./scripts/deps.sh >/dev/null
dir=${MAREVOL_BENCH_BUILD:-build-release}
frames=${MAREVOL_BENCH_FRAMES:-100000}
sdl=${MAREVOL_BENCH_SDL:-ON}
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))  # the machine is shared

log="$dir/bench-build.log"
mkdir -p "$dir"
if ! { cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DMAREVOL_SDL="$sdl" &&
       cmake --build "$dir" -j"$jobs" --target marevol marevol_bench marevol-pilot; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
bench="$root/$dir/marevol_bench"
game="$root/$dir/marevol"

echo "== machine"
echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores"
echo "compiler: $(c++ --version | head -1)"
echo "flags: $(grep -h '^CXX_FLAGS' "$dir/CMakeFiles/marevol_core.dir/flags.make" | cut -d= -f2- | sed 's/^ *//')"
if ldd "$game" | grep -q SDL2; then echo "game binary: with the desktop backend (SDL2)"; else echo "game binary: headless only"; fi

if [ "${MAREVOL_BENCH_SKIP_SUITE:-0}" != 1 ]; then
  echo "== benchmark suite"
  "$bench" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for course in heaviest synthetic30; do
  run="$work/$course"
  echo "== $frames headless frames: $course"
  # The course file, and autopilot keys that keep the boat racing (no crash,
  # no finish) for the whole run, so that every frame is a race frame.
  "$bench" --make-run "$course" "$run" "$frames"
  # A traced run checks that the game really races all frames without a crash.
  (cd "$run" && "$game" --headless --quiet --script run.script --frames "$frames" --trace trace.jsonl)
  last=$(tail -n 1 "$run/trace.jsonl" | sed -n 's/^{"frame":\([0-9]*\),.*/\1/p')
  crashes=$(grep -c '"event":"crash"' "$run/trace.jsonl" || true)
  if [ "$last" != "$frames" ]; then
    echo "the run ended at frame ${last:-?} instead of $frames" >&2
    exit 1
  fi
  echo "traced run: $last frames, $crashes crashes"
  rm -f "$run/trace.jsonl"
  # The measured run: no trace, nothing echoed.
  (cd "$run" && /usr/bin/time -f '%e %M' -o time.txt "$game" --headless --quiet --script run.script --frames "$frames")
  read -r wall rss_kb <"$run/time.txt"
  awk -v f="$frames" -v w="$wall" -v k="$rss_kb" 'BEGIN {
    printf "wall time: %.2f s\nframes per second: %.0f\npeak resident memory: %.2f MB (%d kB)\n",
           w, (w > 0 ? f / w : 0), k / 1024, k }'
  # The same run recorded, and the recording verified (the goal: under 2 s).
  (cd "$run" && "$game" --headless --quiet --script run.script --frames "$frames" --record rec.script)
  (cd "$run" && /usr/bin/time -f '%e %M' -o time.txt "$game" --verify rec.script >/dev/null)
  read -r wall rss_kb <"$run/time.txt"
  echo "--verify of the $frames-frame recording: $wall s, peak resident memory $rss_kb kB"
done

# The pilot on the default file: every course searched and played, every
# replay played back; its replays must be the committed ones.
echo "== the pilot on data/marevol.dat"
for threads in 1 4; do
  /usr/bin/time -f '%e %M' -o "$work/pilot-time.txt" "$root/$dir/marevol-pilot" --threads "$threads" \
    "$root/data/marevol.dat" "$work/pilot" >/dev/null 2>&1
  read -r wall rss_kb <"$work/pilot-time.txt"
  same=$(diff -rq "$work/pilot" "$root/data/replays" >/dev/null && echo "the committed replays" || echo "OTHER replays")
  awk -v t="$threads" -v w="$wall" -v k="$rss_kb" -v s="$same" 'BEGIN {
    printf "%d thread(s): wall time %.2f s, peak resident memory %.1f MB, %s\n", t, w, k / 1024, s }'
done
