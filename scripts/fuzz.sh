#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with ASan + UBSan) and runs each of them.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS is the time per target (default 60). TARGETs are names of
# fuzz/entry/*.cpp (course_check course_file melody number_text options
# script turtle; default: all). Environment:
#   FUZZ_BUILD_DIR  build directory (default build-fuzz)
#   FUZZ_CONFIGURED 1: that directory is configured already (with MAREVOL_FUZZ=ON)
#   FUZZ_PARALLEL   1: run the targets at the same time, one process each
#
# Each target starts from its seed corpus (fuzz/corpus/<target>/) and the
# inputs of past findings (fuzz/regressions/<target>/); the inputs it finds
# that reach new code are kept in <build>/corpus/<target>/, so later runs go
# on from there. An input that crashes a target, hangs it (more than 25 s) or
# breaks one of its properties is written to <build>/findings/<target>/ and
# the script ends with status 1. Keep such an input, once fixed, in
# fuzz/regressions/<target>/: the test suite runs every target over it.
#
# A longer local run, for example an hour per target on all cores:
#   FUZZ_PARALLEL=1 scripts/fuzz.sh 3600
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/entry/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
dir=${FUZZ_BUILD_DIR:-build-fuzz}

./scripts/deps.sh
missing=()
for p in clang libclang-rt-dev; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# FUZZ_CONFIGURED=1: FUZZ_BUILD_DIR is a build configured with the targets
# already (the sanitize preset, as CI has it), taken as it is.
if [ "${FUZZ_CONFIGURED:-0}" != 1 ]; then
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
    -DMAREVOL_WERROR="${MAREVOL_WERROR:-OFF}" -DMAREVOL_FUZZ=ON -DMAREVOL_TESTS=OFF -DMAREVOL_SDL=OFF -DMAREVOL_BENCHMARKS=OFF >/dev/null
fi
build=()
for t in "${targets[@]}"; do build+=(--target "fuzz_$t"); done
cmake --build "$dir" -j"$(nproc)" "${build[@]}"

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_target() {
  local t=$1
  rm -rf "$dir/findings/$t"
  mkdir -p "$dir/corpus/$t" "$dir/findings/$t"
  local seeds=(fuzz/corpus/"$t")
  [ -d "fuzz/regressions/$t" ] && seeds+=(fuzz/regressions/"$t")
  # Course files are read through a 64 KiB buffer: inputs up to 256 KiB reach
  # its refills. Without -len_control=0 libFuzzer would grow its length limit
  # only slowly from the largest seed (a few KiB in a short run).
  local extra=()
  case "$t" in course_file|course_check) extra=(-max_len=262144 -len_control=0) ;; esac
  "$dir/fuzz_$t" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 "${extra[@]}" \
    -artifact_prefix="$dir/findings/$t/" "$dir/corpus/$t" "${seeds[@]}" >"$dir/fuzz_$t.log" 2>&1
}

declare -A status
if [ "${FUZZ_PARALLEL:-0}" = 1 ]; then
  declare -A pids
  for t in "${targets[@]}"; do run_target "$t" & pids[$t]=$!; done
  for t in "${targets[@]}"; do
    if wait "${pids[$t]}"; then status[$t]=0; else status[$t]=$?; fi
  done
else
  for t in "${targets[@]}"; do
    echo "fuzzing $t for $seconds s"
    if run_target "$t"; then status[$t]=0; else status[$t]=$?; fi
  done
fi

failed=0
printf '%-12s %14s %10s %10s  %s\n' target executions exec/s new-units result
for t in "${targets[@]}"; do
  log="$dir/fuzz_$t.log"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  units=$(sed -n 's/^stat::new_units_added: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  result=clean
  if [ "${status[$t]}" != 0 ] || [ -n "$(ls -A "$dir/findings/$t")" ]; then
    result="FINDING (see $log and $dir/findings/$t/)"
    failed=1
  fi
  printf '%-12s %14s %10s %10s  %s\n' "$t" "${execs:-?}" "${rate:-?}" "${units:-?}" "$result"
done
if [ "$failed" = 1 ]; then
  for t in "${targets[@]}"; do
    if [ "${status[$t]}" != 0 ]; then
      echo "---- $t:"
      grep -E -A25 'ERROR|runtime error|terminate called|what\(\)' "$dir/fuzz_$t.log" | head -n 60 || tail -n 40 "$dir/fuzz_$t.log"
    fi
  done
  exit 1
fi
