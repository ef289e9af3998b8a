#!/usr/bin/env bash
# The game's outputs: every write is checked (a full disk is reported, the game
# still runs to its end, the exit status says an output was lost), and no
# output may overwrite an input or another output.
set -u
# shellcheck source=data/checks.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/checks.sh"
enter_work_dir
printf 'wait Shift\n' >title.script
printf '29000,0,30000,1,9\r\n-1\r\n' >marevol.dat
cp marevol.dat course.orig
frames() { grep -c '"frame"' "$1"; }

# --- A full disk (/dev/full) under each output: "cannot write PATH: reason"
# at once, the game plays all its frames, exit status 3.
for option in --record --trace --dump-screen --screenshot; do
  other=t.jsonl
  [ "$option" = --trace ] && other=/dev/null
  "$MAREVOL" --headless --quiet --script title.script --frames 40 --trace "$other" "$option" /dev/full \
    >out.txt 2>err.txt
  check "$option /dev/full: status" 3 $?
  contains "$option /dev/full: message" err.txt "marevol: cannot write /dev/full: No space left on device"
  [ "$option" != --trace ] && check "$option /dev/full: the game ran on" 40 "$(frames t.jsonl)"
done
"$MAREVOL" --headless --script title.script --frames 5 >/dev/full 2>err.txt
check "echo to a full standard output: status" 3 $?
contains "echo to a full standard output: message" err.txt "cannot write standard output: No space left on device"
# A reader that goes away (a closed pipe) is an output failure too: the game
# plays on to its end and every other output is complete.
# (The pipe's reading end is closed before the game starts, so the first
# write fails whatever the load of the machine.)
"$MAREVOL" --headless --quiet --script title.script --trace whole.jsonl
python3 -c 'import os, subprocess, sys
r, w = os.pipe()
os.close(r)
sys.exit(subprocess.run(sys.argv[1:], stdout=w, stderr=open("err.txt", "w")).returncode)' \
  "$MAREVOL" --headless --script title.script --trace t.jsonl
check "echo into a closed pipe: status" 3 $?
cmp -s whole.jsonl t.jsonl && echo "ok: echo into a closed pipe: the game ran to its end" ||
  { echo "FAIL: echo into a closed pipe: the game did not run to its end"; fail=1; }
contains "echo into a closed pipe: message" err.txt "cannot write standard output: Broken pipe"
for option in --help --version; do
  "$MAREVOL" "$option" >/dev/full 2>err.txt
  check "$option to a full standard output: status" 3 $?
done
"$MAREVOL" --headless --quiet --script title.script --frames 5 --record no/such/dir/r.script 2>err.txt
check "unwritable --record: status" 2 $?
contains "unwritable --record: the reason" err.txt "cannot write no/such/dir/r.script: No such file or directory"

# --- A disk that fills up during the run (a 64 KiB tmpfs, where the tests
# run as root): the recording keeps whole lines only, the trace elsewhere is
# complete up to the victory.
if [ "$(id -u)" = 0 ] && mkdir small && mount -t tmpfs -o size=64k tmpfs small 2>/dev/null; then
  mkdir many && for _ in $(seq 1 3000); do printf -- '-1\r\n'; done >many/marevol.dat
  (cd many && "$MAREVOL" --headless --quiet --script ../title.script --record ../small/r.script \
    --trace ../t.jsonl >../out.txt 2>../err.txt)
  check "filling disk: status" 3 $?
  contains "filling disk: message" err.txt "cannot write ../small/r.script: No space left on device"
  check "filling disk: the game reached its victory" 1 "$(grep -c '"event":"victory"' t.jsonl)"
  check "filling disk: the recording ends at a line end" "0a" "$(tail -c 1 small/r.script | od -An -tx1 | tr -d ' ')"
  umount small
else
  echo "skip: a filling disk (not root, or no tmpfs)"
fi

# --- No output over an input or another output: status 2, nothing touched.
ln -s marevol.dat link.dat
clash() {  # clash NAME ARGS...
  local name=$1
  shift
  rm -f t.jsonl
  "$MAREVOL" --headless --quiet --script title.script --frames 5 "$@" >out.txt 2>err.txt
  check "$name: status" 2 $?
  contains "$name: message" err.txt "is the same file as"
  cmp -s marevol.dat course.orig || { echo "FAIL: $name: the course file changed"; fail=1; cp course.orig marevol.dat; }
  check "$name: the script is untouched" "wait Shift" "$(cat title.script)"
  [ -e out.rec ] && { echo "FAIL: $name: an output was written"; fail=1; rm -f out.rec; }
}
clash "--record over the course file" --record marevol.dat
clash "--trace over the course file" --trace marevol.dat
clash "--trace over the course file through a link" --trace link.dat
clash "--dump-screen over the course file" --dump-screen ./marevol.dat
clash "--trace over the script" --trace title.script
clash "--record and --trace on one file" --record out.rec --trace out.rec
clash "--screenshot and --dump-screen on one file" --screenshot out.rec --dump-screen "$work/out.rec"
# The game opens marevol.dat through a match that ignores letter case.
mkdir upper && cp course.orig upper/Marevol.DAT && cp title.script upper/
(cd upper && "$MAREVOL" --headless --quiet --script title.script --frames 5 --record MAREVOL.DAT 2>../err.txt)
check "--record over the course file under another case: status" 2 $?
(cd upper && "$MAREVOL" --headless --quiet --script title.script --frames 5 --record marevol.dat 2>../err.txt)
check "--record where the game would then open the recording: status" 2 $?
cmp -s upper/Marevol.DAT course.orig || { echo "FAIL: the course file under another case changed"; fail=1; }
check "no recording was made" "" "$(ls upper | grep -v -e Marevol.DAT -e title.script)"
# Devices are no clash: both outputs may go to /dev/null.
"$MAREVOL" --headless --quiet --script title.script --frames 5 --record /dev/null --trace /dev/null
check "two outputs on /dev/null: status" 0 $?

# --- Option values: plain forms only (status 2), the plain forms still work.
bad_value() {  # bad_value NAME ARGS...
  local name=$1
  shift
  "$MAREVOL" --headless --quiet --script title.script "$@" >out.txt 2>err.txt
  check "$name: status" 2 $?
}
bad_value "--fps 0x10" --fps 0x10
bad_value "--fps with a blank" --fps " 5"
bad_value "--fps 1e-320" --fps 1e-320
bad_value "--fps below 0.1" --fps 0.05
bad_value "--fps -1" --fps -1
bad_value "--clock-start with signs" --clock-start +1:+0:+0.+0
bad_value "--clock-start with blanks" --clock-start " 1:00:00.00"
bad_value "--frames 0" --frames 0
"$MAREVOL" --headless --quiet --script title.script --frames 3 --fps 18.2 --clock-start 23:59:59.99 --trace t.jsonl
check "plain --fps and --clock-start: status" 0 $?
check "plain --fps and --clock-start: frames" 3 "$(frames t.jsonl)"

# --- A control byte in a message is shown escaped, not cut short.
printf 'wait Shift\nframe 1 a\001b\000c\n' >nul.script
"$MAREVOL" --headless --quiet --script nul.script >out.txt 2>err.txt
check "zero byte in a script line: status" 2 $?
contains "zero byte in a script line: the message goes on" err.txt "unknown key 'a\\x01b\\x00c'"
exit $fail
