#!/usr/bin/env bash
# Peak resident memory of long runs of the game binary (headless):
#   - 100 000 completed courses (a course file of 100 000 empty courses),
#     recorded: the run's own memory, with nothing kept per course;
#   - the replay of that recording (100 000 frames, a clock line and a wait
#     line per frame: 200 000 lines, 2.5 MB);
#   - a hand-written script of about 200 MB (a clock line for each of 7
#     million frames, a key line every 10 frames) played for its first frames.
# Each figure is /usr/bin/time's maximum resident set size, with wall time.
#
# and of the course tool (marevol-course check) on 100 000 empty courses and
# on a number with 80 000 tabs before its digits.
#
#   scripts/memory.sh [GAME_BINARY [COURSE_TOOL_BINARY]]
#
# Without GAME_BINARY the Release build in build-release/ is made and used
# (MAREVOL_BENCH_BUILD names another directory); give an older binary to
# compare. Figures and goals: BENCHMARKS.md ("Script and run memory").
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
if [ $# -ge 1 ]; then
  game=$(realpath "$1")
  tool=$(realpath "${2:-$(dirname "$1")/marevol-course}")
else
  dir=${MAREVOL_BENCH_BUILD:-build-release}
  ./scripts/deps.sh >/dev/null
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release >"$dir.memory-build.log" 2>&1 &&
    cmake --build "$dir" -j8 --target marevol marevol-course >>"$dir.memory-build.log" 2>&1 ||
    { cat "$dir.memory-build.log" >&2; exit 1; }
  game="$root/$dir/marevol"
  tool="$root/$dir/marevol-course"
fi
# /usr/bin/time (package time) measures the peak memory.
if [ ! -x /usr/bin/time ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update >/dev/null
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends time >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

measure() {  # measure NAME COMMAND...: prints peak memory and wall time
  local name=$1 rc=0
  shift
  /usr/bin/time -f '%M %e' -o time.txt "$@" >/dev/null 2>err.txt || rc=$?
  read -r kb wall < <(tail -n 1 time.txt)
  awk -v n="$name" -v k="$kb" -v w="$wall" -v rc="$rc" \
    'BEGIN { printf "%-46s %8.1f MB  %6.2f s  (status %d)\n", n, k / 1024, w, rc }'
}

printf 'wait Shift\n' >title.script
python3 -c "import sys; sys.stdout.buffer.write(b'-1\r\n' * 100000)" >marevol.dat
measure "100 000 completed courses, recorded" "$game" --headless --quiet --script title.script --record rec.script
measure "replay of that recording ($(wc -l <rec.script) lines)" "$game" --headless --quiet --replay rec.script
measure "marevol-course check: 100 000 empty courses" "$tool" check marevol.dat
python3 -c "import sys; sys.stdout.buffer.write(b'10,20,' + b'\t' * 80000 + b'30,40,4\r\n-1\r\n')" >tabs.dat
measure "marevol-course check: 80 000 tabs in a number" "$tool" check tabs.dat

cp "$root/data/marevol.dat" marevol.dat
python3 - <<'EOF'
with open("big.script", "w") as out:
    out.write("wait Shift\n")
    lines = []
    for f in range(1, 7_000_001):
        t = (4_320_000 + 5 * f) % 8_640_000  # hundredths after midnight
        lines.append("clock %d %d.%02d\n" % (f, t // 100, t % 100))
        if f % 10 == 0:
            lines.append("frame %d Left Right Left Right Left Right Up Down Up Down\n" % f)
        if len(lines) >= 100000:
            out.write("".join(lines))
            lines = []
    out.write("".join(lines))
EOF
mb=$(( $(stat -c %s big.script) / 1000000 ))
measure "a ${mb} MB script, its first 2000 frames" "$game" --headless --quiet --script big.script --frames 2000
