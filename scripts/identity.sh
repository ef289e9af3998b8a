#!/usr/bin/env bash
# Checks that the game binary of this work tree draws and traces exactly what
# the binary of another revision does: every replay of data/replays/, and the
# 100 000-frame autopilot runs of scripts/bench.sh, give byte-identical traces,
# echoed text, exit statuses and final screens (PGM dumps), the long runs also
# at a few frames on the way.
#
#   scripts/identity.sh [REVISION]     default: main
#
# The other revision is exported with `git archive` into a temporary directory
# and built there (Release). Both binaries read the same inputs: the course
# file and replays of this work tree, and autopilot scripts written once by
# this tree's benchmark program.
#
# Environment: MAREVOL_IDENTITY_BUILD (this tree's build directory, default
# build-identity), MAREVOL_IDENTITY_FRAMES (frames of the autopilot runs,
# default 100000), MAREVOL_IDENTITY_KEEP=1 (keep the work directory).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
# A fresh machine: the packages the build needs first.
./scripts/deps.sh >/dev/null
base=${1:-main}
dir=${MAREVOL_IDENTITY_BUILD:-build-identity}
frames=${MAREVOL_IDENTITY_FRAMES:-100000}
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

for tool in cmake git cmp sha256sum; do
  command -v "$tool" >/dev/null || { echo "identity.sh: $tool is needed" >&2; exit 1; }
done

work=$(mktemp -d)
if [ "${MAREVOL_IDENTITY_KEEP:-0}" = 1 ]; then
  echo "work directory: $work"
else
  trap 'rm -rf "$work"' EXIT
fi

build() {  # source directory, build directory, targets...
  local src=$1 out=$2
  shift 2
  mkdir -p "$out"
  if ! { cmake -S "$src" -B "$out" -DCMAKE_BUILD_TYPE=Release -DMAREVOL_SDL=OFF &&
         cmake --build "$out" -j"$jobs" --target "$@"; } >"$out/identity-build.log" 2>&1; then
    cat "$out/identity-build.log" >&2
    exit 1
  fi
}

echo "== building this tree ($(git rev-parse --short HEAD)$(git diff --quiet HEAD || echo ', with changes'))"
build . "$dir" marevol marevol_bench
echo "== building $base ($(git rev-parse --short "$base"))"
mkdir -p "$work/base-src"
git archive "$base" | tar -x -C "$work/base-src"
build "$work/base-src" "$work/base-build" marevol

new="$root/$dir/marevol"
old="$work/base-build/marevol"

# Runs: name, course file, script, extra options. Each binary runs in its own
# directory holding the course file as marevol.dat.
runs=()
for script in data/replays/*.script; do
  runs+=("replay-$(basename "$script" .script)|$root/data/marevol.dat|$root/$script|")
done
for course in heaviest synthetic30; do
  "$root/$dir/marevol_bench" --make-run "$course" "$work/$course" "$frames" >/dev/null
  for stop in 1000 $((frames / 4)) "$frames"; do
    runs+=("autopilot-$course-$stop|$work/$course/marevol.dat|$work/$course/run.script|--frames $stop")
  done
done

play() {  # binary, run directory, script, extra options
  local bin=$1 at=$2 script=$3 extra=$4 status=0
  # shellcheck disable=SC2086 # the extra options are words
  (cd "$at" && "$bin" --headless --script "$script" --trace trace.jsonl --dump-screen screen.pgm $extra \
     >echo.txt 2>stderr.txt) || status=$?
  echo "$status" >"$at/status.txt"
}

failed=0
for entry in "${runs[@]}"; do
  IFS='|' read -r name course script extra <<<"$entry"
  for side in old new; do
    mkdir -p "$work/$name/$side"
    cp "$course" "$work/$name/$side/marevol.dat"
  done
  play "$old" "$work/$name/old" "$script" "$extra"
  play "$new" "$work/$name/new" "$script" "$extra"
  verdict=identical
  for f in trace.jsonl screen.pgm echo.txt stderr.txt status.txt; do
    if ! cmp -s "$work/$name/old/$f" "$work/$name/new/$f"; then
      verdict="DIFFERS in $f"
      failed=1
      break
    fi
  done
  lines=$(wc -l <"$work/$name/new/trace.jsonl")
  printf '%-28s %8s trace lines  screen %s  %s\n' "$name" "$lines" \
    "$(sha256sum "$work/$name/new/screen.pgm" | cut -c1-12)" "$verdict"
done
if [ "$failed" = 1 ]; then
  echo "identity.sh: the two binaries differ" >&2
  exit 1
fi
echo "all ${#runs[@]} runs identical"
