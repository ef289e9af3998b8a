#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over every source file that a
# build compiles, from that build's compile_commands.json, and fails on any
# finding.
#   scripts/tidy.sh [BUILD_DIR]   default: build (configured and built if missing)
#   scripts/tidy.sh BUILD_DIR FILE...   only these files
# Environment: MAREVOL_TIDY_JOBS (parallel clang-tidy runs, default nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
if ! command -v clang-tidy >/dev/null || ! command -v run-clang-tidy >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends clang-tidy
fi
dir=${1:-build}
[ $# -gt 0 ] && shift
if [ ! -f "$dir/compile_commands.json" ]; then
  ./scripts/deps.sh
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# Generated headers must exist before their includers are read.
cmake --build "$dir" -j"$(nproc)" >/dev/null
jobs=${MAREVOL_TIDY_JOBS:-$(nproc)}
# The project's own files (never a dependency's, nor one generated in the build).
files=("$@")
[ ${#files[@]} -eq 0 ] && files=("^$root/(app|flow|sim|display|state|platform|machine|program|os|support|tools|tests|bench|fuzz)/")
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy -p "$dir" -j "$jobs" -quiet "${files[@]}" >"$log" 2>&1 || status=$?
# Findings (each once, however many files include the header they are in).
if sed -E 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' | sort -u | grep .; then
  echo "tidy.sh: clang-tidy has findings (above)" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  cat "$log" >&2
  echo "tidy.sh: clang-tidy failed" >&2
  exit 1
fi
echo "tidy.sh: no findings"
