#!/usr/bin/env bash
# The Windows build under wine, against the native build: the unit tests, every
# default replay and a set of generated sessions headless, the course tool, and
# one short replay in a window under Xvfb. Traces, screens, pictures, standard
# output and exit statuses must be byte for byte the native build's. Last, the
# window build's sound through a PulseAudio null sink, to the sample.
#   scripts/windows-test.sh              (builds what is missing first)
#   scripts/windows-test.sh --no-sound   all but the sound
#   scripts/windows-test.sh --sound      the sound alone (CI plays it after its
#                                        side-by-side stages, on a quiet machine)
set -euo pipefail
part=all
case "${1:-}" in
  "") ;;
  --no-sound) part=no-sound ;;
  --sound) part=sound ;;
  *) echo "usage: scripts/windows-test.sh [--no-sound | --sound]" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
root=$PWD
cross=$root/build-windows/cross
native=$root/build
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

[ -x "$cross/marevol.com" ] && [ -x "$cross/marevol_tests.exe" ] || ./scripts/windows.sh
if [ ! -x "$native/marevol" ] || [ ! -x "$native/marevol-course" ]; then
  ./scripts/deps.sh
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$native" -j"$jobs" --target marevol marevol-course
fi

# shellcheck source=scripts/windows/wine-env.sh
. "$root/scripts/windows/wine-env.sh"
export SDL_AUDIODRIVER=dummy
wine_prefix_ready

work=$(mktemp -d)
if [ -n "${WINDOWS_TEST_KEEP:-}" ]; then echo "windows-test: outputs kept in $work"; else trap 'rm -rf "$work"' EXIT; fi
failures=0
fail() { echo "windows-test: FAIL: $*" >&2; failures=$((failures + 1)); }

# --- the sound through a sound server ----------------------------------------
# The window build plays two melodies through a private PulseAudio server's
# null sink, three times in a row (scripts/windows/wine-sound.sh): every note
# and silence to the sample, the first note whole. The sound plays in real
# time: on a machine so busy that the sound server itself runs late, wine
# fills the gap with a silence inside a note, so a failing set of three runs
# is played again, up to three sets (a fault of the game's own fails every
# run of every set).
sound_check() {
  start=$SECONDS
  wineserver -w
  sound_ok=0
  for try in 1 2 3; do
    if "$root/scripts/windows/wine-sound.sh" "$cross/marevol.exe" "$work/sound-$try" >"$work/sound.out" 2>&1; then
      sound_ok=1
      break
    fi
    sed "s/^/windows-test: sound, set $try: /" "$work/sound.out" >&2
  done
  [ "$sound_ok" = 1 ] || fail "the sound under wine"
  echo "windows-test: the melodies kept their rhythm in 3 runs through PulseAudio (set $try) in $((SECONDS - start)) s"
}

finish() {
  if [ "$failures" -gt 0 ]; then
    echo "windows-test: $failures failures" >&2
    exit 1
  fi
  if [ "$part" = sound ]; then echo "windows-test: the sound is exact"; else echo "windows-test: all outputs identical to the native build's"; fi
  exit 0
}

if [ "$part" = sound ]; then
  sound_check
  finish
fi

# --- the unit tests ----------------------------------------------------------
start=$SECONDS
for suite in marevol_tests marevol_sdl_tests; do
  [ -f "$cross/$suite.exe" ] || continue
  if ! (cd "$cross" && wine "./$suite.exe" --gtest_brief=1 </dev/null >"$work/$suite.log" 2>&1); then
    cat "$work/$suite.log" >&2
    fail "$suite under wine"
  fi
  grep -E '^\[ *(PASSED|FAILED|SKIPPED) *\]' "$work/$suite.log" | sed "s/^/windows-test: $suite: /"
done
echo "windows-test: unit tests took $((SECONDS - start)) s"

# --- one program, natively and under wine ------------------------------------
# same NAME NATIVE-PROGRAM WINDOWS-PROGRAM ARGS...: runs both in fresh
# directories holding the default course file (none with course_here=0) and
# compares the exit status,
# standard output and error, and every file the runs wrote.
same() {
  local name=$1 nat=$2 win=$3; shift 3
  local a=$work/$name/native b=$work/$name/wine
  mkdir -p "$a" "$b"
  if [ "${course_here:-1}" = 1 ]; then
    cp data/marevol.dat "$a/"
    cp data/marevol.dat "$b/"
  fi
  local sa=0 sb=0
  (cd "$a" && "$nat" "$@" >stdout 2>stderr) || sa=$?
  (cd "$b" && wine "$win" "$@" >stdout 2>stderr) || sb=$?
  if [ "$sa" != "$sb" ]; then
    # Once in a CI run on a loaded machine a run under wine ended with status
    # 2 that the same run did not give again: such a run is made once more,
    # from a clean folder, and only a second difference fails.
    echo "windows-test: $name: exit status $sa natively, $sb under wine; running it once more under wine:"
    grep -v -e '^[0-9a-f]*:fixme:' "$b/stderr" | head -n 5 || true
    find "$b" -mindepth 1 -delete
    [ "${course_here:-1}" = 1 ] && cp data/marevol.dat "$b/"
    sb=0
    (cd "$b" && wine "$win" "$@" >stdout 2>stderr) || sb=$?
  fi
  if [ "$sa" != "$sb" ]; then fail "$name: exit status $sa natively, $sb under wine"; return; fi
  local f
  for f in "$a"/*; do
    f=$(basename "$f")
    if ! cmp -s "$a/$f" "$b/$f"; then fail "$name: $f differs"; fi
  done
  if [ "$(ls "$a")" != "$(ls "$b")" ]; then fail "$name: other files written"; fi
}

game_outputs=(--trace trace.jsonl --dump-screen screen.pgm --screenshot screen.png)

# --- the default replays -----------------------------------------------------
start=$SECONDS
for script in data/replays/*.script; do
  cp "$script" "$work/"
  base=$(basename "$script" .script)
  same "replay-$base" "$native/marevol" "$cross/marevol.com" \
    --headless --script "../../$(basename "$script")" "${game_outputs[@]}"
done
# The window build writes to a redirected standard output as well.
same "replay-gui-build" "$native/marevol" "$cross/marevol.exe" \
  --headless --script ../../course-1.script "${game_outputs[@]}"
echo "windows-test: $(ls data/replays/*.script | wc -l) replays (+1) took $((SECONDS - start)) s"

# --- the zip as a player unpacks it -------------------------------------------
# Started from another folder: the game finds the course file beside itself
# and replays the whole file as the native build does.
start=$SECONDS
z=$work/unpacked
mkdir -p "$z"
(cd "$z" && unzip -q "$root/build-windows/marevol-windows.zip")
course_here=0 same "zip-replay" "$native/marevol" "$z/marevol-windows/marevol.com" \
  --headless --script "$root/data/replays/all.script" --quiet "${game_outputs[@]}"
same "zip-course-check" "$native/marevol-course" "$z/marevol-windows/marevol-course.exe" check marevol.dat
echo "windows-test: the unpacked zip took $((SECONDS - start)) s"

# --- marevol.com: a small console launcher ------------------------------------
# It starts marevol.exe beside it (every run above went through it) and is no
# second copy of the game.
com_size=$(stat -c %s "$z/marevol-windows/marevol.com")
[ "$com_size" -lt 200000 ] || fail "marevol.com is $com_size bytes, not a small launcher"
echo "windows-test: marevol.com is a launcher of $com_size bytes"

# --- the programs' icon and version information -----------------------------
version=$(sed -n 's/^project(marevol VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
resources=$(python3 "$root/tests/programs/data/pe_resources.py" "$z/marevol-windows/marevol.exe")
grep -qx 'icon-sizes 16 32 48 256' <<<"$resources" || fail "marevol.exe: no icon of 16 to 256 pixels: $resources"
grep -qx "version FileVersion=$version" <<<"$resources" || fail "marevol.exe: no FileVersion $version: $resources"
grep -qx 'version ProductName=MAREVOL II' <<<"$resources" || fail "marevol.exe: no ProductName: $resources"
echo "windows-test: marevol.exe carries $(grep -c . <<<"$resources") resource facts ($(grep '^icon-sizes' <<<"$resources"))"

# --- the installer, silently in and out --------------------------------------
# /S installs without a question; /D= (last, unquoted) names the folder. The
# installed game plays from another folder on the course file beside it; the
# uninstaller takes every file, the Start-menu entry and the uninstall entry
# away again (wineserver -w waits for its copy that does the work).
start=$SECONDS
setup=$root/build-windows/marevol-setup.exe
inst=$work/installed
menu_entry() { find "$WINEPREFIX/drive_c/users" -path '*Start Menu/Programs/MAREVOL II/MAREVOL II.lnk' 2>/dev/null | head -n 1 || true; }
if [ ! -f "$setup" ]; then
  fail "no installer ($setup)"
else
  wine "$setup" /S "/D=$(winepath -w "$inst")" >"$work/setup.out" 2>&1 || fail "installer: status $?"
  wineserver -w
  missing=""
  for f in marevol.exe marevol.com marevol-course.exe marevol.dat README.txt uninstall.exe \
           replays/course-1.script replays/all.script licences/marevol.txt licences/SDL2.txt; do
    [ -f "$inst/$f" ] || missing="$missing $f"
  done
  [ -z "$missing" ] || fail "installer: missing$missing"
  [ -n "$(menu_entry)" ] || fail "installer: no Start-menu entry"
  wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\marevol' /v UninstallString \
    >"$work/reg.out" 2>&1 || fail "installer: no uninstall entry"
  course_here=0 same "installed-replay" "$native/marevol" "$inst/marevol.com" \
    --headless --script "$root/data/replays/course-1.script" --quiet "${game_outputs[@]}"
  wine "$inst/uninstall.exe" /S >"$work/uninstall.out" 2>&1 || fail "uninstaller: status $?"
  wineserver -w
  left=$(find "$inst" 2>/dev/null | head -n 5 || true)
  [ -z "$left" ] || fail "uninstaller: left $left"
  [ -z "$(menu_entry)" ] || fail "uninstaller: the Start-menu entry stays"
  if wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\marevol' >/dev/null 2>&1; then
    fail "uninstaller: the uninstall entry stays"
  fi
fi
echo "windows-test: the installer went in and out in $((SECONDS - start)) s"

# --- generated sessions ------------------------------------------------------
# Random keys, clock starts and busy-wait numbers; some type a course file name
# at the prompt in other letter case, and some record themselves.
start=$SECONDS
python3 - "$work" <<'EOF'
import random, sys
keys = ["Right", "Left", "Up", "Down", "Space", "a", "Shift"]
for seed in range(1, 11):
    r = random.Random(seed)
    lines = []
    if seed % 3 == 0:
        lines += ["wait F10", 'wait "MAREVOL.DAT" Enter' if seed % 2 else 'wait "a,b" Enter', 'wait "Marevol.Dat" Enter']
    lines.append("wait Shift")
    frame = 1
    for _ in range(r.randint(30, 120)):
        frame += r.randint(1, 40)
        lines.append("frame %d %s" % (frame, " ".join(r.choice(keys) for _ in range(r.randint(1, 4)))))
    lines += ["wait Space"] * r.randint(0, 6)
    with open("%s/session-%d.script" % (sys.argv[1], seed), "w") as f:
        f.write("\n".join(lines) + "\n")
    with open("%s/session-%d.args" % (sys.argv[1], seed), "w") as f:
        args = ["--clock-start", "%02d:%02d:%02d.%02d" % (r.randint(0, 23), r.randint(0, 59), r.randint(0, 59), r.randint(0, 99)),
                "--frames", str(r.randint(500, 4000))]
        if seed % 4 == 0:
            args += ["--record", "recorded.script"]
        if seed % 5 == 0:
            args += ["--", str(r.randint(1, 30000))]
        f.write(" ".join(args) + "\n")
EOF
for seed in $(seq 1 10); do
  read -r -a extra <"$work/session-$seed.args"
  same "session-$seed" "$native/marevol" "$cross/marevol.com" \
    --headless --script "../../session-$seed.script" "${game_outputs[@]}" "${extra[@]}"
done
echo "windows-test: 10 generated sessions took $((SECONDS - start)) s"

# --- the course tool ---------------------------------------------------------
start=$SECONDS
printf '10,20,30,40,4\n-1\n' >"$work/lf.dat"
cp "$work/lf.dat" "$work/LF-COURSE.DAT"
same "course-check" "$native/marevol-course" "$cross/marevol-course.exe" check marevol.dat
same "course-check-json" "$native/marevol-course" "$cross/marevol-course.exe" check --json marevol.dat ../../lf.dat
same "course-render" "$native/marevol-course" "$cross/marevol-course.exe" render marevol.dat --course 3 -o course.png
same "course-fix" "$native/marevol-course" "$cross/marevol-course.exe" fix ../../lf.dat -o fixed.dat
echo "windows-test: the course tool took $((SECONDS - start)) s"

# --- one short replay in a window --------------------------------------------
# Unpaced, the window plays the replay as fast as it can; its trace and final
# screen are those of the headless native run. Wine's session keeps the display
# of its first program, so the headless runs' session must end first.
start=$SECONDS
wineserver -w
w=$work/window
mkdir -p "$w"
cp data/marevol.dat "$w/"
(cd "$w" && "$native/marevol" --headless --replay "$root/data/replays/course-1.script" --frames 120 \
  --trace native.jsonl --dump-screen native.pgm >/dev/null)
if ! (cd "$w" && timeout 120 xvfb-run -a wine "$cross/marevol.exe" --replay "$root/data/replays/course-1.script" --frames 120 \
      --fps 0 --mute --trace wine.jsonl --dump-screen wine.pgm >window.out 2>&1); then
  cat "$w/window.out" >&2
  fail "window replay under wine"
fi
cmp -s "$w/native.jsonl" "$w/wine.jsonl" || fail "window replay: trace differs"
cmp -s "$w/native.pgm" "$w/wine.pgm" || fail "window replay: screen differs"
echo "windows-test: the window replay took $((SECONDS - start)) s"

# --- Ctrl+C in a window ------------------------------------------------------
# Wine hands a SIGINT to the program as the console's Ctrl+C: the game ends at
# once with status 0 and a whole last trace line.
start=$SECONDS
c=$work/interrupt
mkdir -p "$c"
cp data/marevol.dat "$c/"
(cd "$c" && exec xvfb-run -a wine "$cross/marevol.com" --replay "$root/data/replays/course-3.script" --mute \
   --trace trace.jsonl >game.out 2>&1) &
runner=$!
for _ in $(seq 1 60); do
  [ -s "$c/trace.jsonl" ] && break
  sleep 0.5
done
sleep 1
game=$(pgrep -f "^$cross/marevol.com --replay" || true)
status=0
if [ -n "$game" ]; then kill -INT "$game"; wait "$runner" || status=$?; else fail "Ctrl+C: the game did not start"; fi
if [ "$status" != 0 ]; then fail "Ctrl+C: exit status $status"; fi
tail -c 2 "$c/trace.jsonl" | od -An -tx1 | grep -q '7d 0a' || fail "Ctrl+C: the trace does not end in a whole line"
# The replay ends with Esc; stopped early, no frame ends that way.
! grep -q '"end":"esc"' "$c/trace.jsonl" || fail "Ctrl+C: the replay ran to its end"
frames=$(grep -c '"frame"' "$c/trace.jsonl" || true)
echo "windows-test: Ctrl+C ended the window replay after $frames frames in $((SECONDS - start)) s"

[ "$part" = all ] && sound_check
finish
