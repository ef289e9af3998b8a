#!/usr/bin/env bash
# The course designer's tool, marevol-course: check (text and JSON, exit
# statuses), render, fix; and the shipped course file played by its replay.
set -u
# shellcheck source=data/checks.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/checks.sh"
if [ -z "${MAREVOL_COURSE:-}" ]; then echo "MAREVOL_COURSE is not set (marevol-course not built)"; exit 1; fi
tool=$MAREVOL_COURSE
shipped=$MAREVOL_SOURCE_DIR/data/marevol.dat
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"

"$tool" --help >out.txt 2>&1; check "--help status" 0 $?
contains "--help lists the commands" out.txt "marevol-course render FILE [--course K] [--aspect] -o OUT.png"
for command in check render fix solve; do
  "$tool" $command --help >out.txt 2>&1; check "$command --help status" 0 $?
  contains "$command --help shows the usage" out.txt "marevol-course $command "
done
"$tool" solve "$shipped" --course 1 --tries 1 -o /dev/null >out.txt 2>&1; check "solve into a non-folder status" 3 $?
contains "solve into a non-folder names the reason" out.txt "cannot make the folder /dev/null: Not a directory"
# A reader that went away (a closed pipe) is a failed output: status 3, as
# for the game, not a kill by SIGPIPE.
python3 -c 'import os, subprocess, sys
r, w = os.pipe()
os.close(r)
sys.exit(subprocess.run(sys.argv[1:], stdout=w, stderr=open("out.txt", "w")).returncode)' \
  "$tool" check "$shipped"
check "check into a closed pipe: status" 3 $?
contains "check into a closed pipe: message" out.txt "cannot write standard output: Broken pipe"
"$tool" >out.txt 2>&1; check "no command status" 3 $?
"$tool" bogus >out.txt 2>&1; check "unknown command status" 3 $?
"$tool" check >out.txt 2>&1; check "check without a file status" 3 $?

# The shipped file: no problem at all.
"$tool" check "$shipped" >out.txt 2>&1; check "shipped file: check status" 0 $?
contains "shipped file: no problems" out.txt "marevol.dat: no problems"
contains "shipped file: course lines" out.txt "  course 8: "
"$tool" check --json "$shipped" >out.json 2>&1; check "shipped file: check --json status" 0 $?
contains "JSON: status" out.json '"errors":0,"warnings":0,"status":0}],"status":0}'
contains "JSON: first course" out.json '"courses":[{"course":1,"offset":0,'
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert len(d["files"][0]["courses"]) >= 8' out.json
check "JSON parses, eight courses" 0 $?

# Exit statuses: warnings only 1, errors 2, the worst file counts.
printf '600,10,500,40,2\r\n900,0,901,1,2\r\n-1\r\n' >trail.dat
printf '500,10,600\r\n' >cut.dat
"$tool" check trail.dat >out.txt 2>&1; check "warnings only status" 1 $?
contains "warning names course, record, line, column, offset" out.txt "warning: course 1, record 1, line 1, column 1, offset 0: obstacle 1 (600,10 to 500,40)"
"$tool" check cut.dat >out.txt 2>&1; check "error status" 2 $?
contains "error message is the game's" out.txt "error: course 1, record 1, line 1, column 1, offset 0: Input past end of file"
"$tool" check trail.dat cut.dat "$shipped" >out.txt 2>&1; check "several files status" 2 $?
"$tool" check --json trail.dat missing.dat >out.json 2>&1; check "missing file status" 2 $?
contains "missing file: the game's message" out.json '"kind":"open","course":0,"record":0,"offset":0,"line":1,"column":1,"message":"File not found'

# render: one picture of the whole course.
"$tool" render "$shipped" --course 2 -o c2.png >out.txt 2>&1; check "render status" 0 $?
check "render writes a PNG" "PNG" "$(head -c 4 c2.png | tail -c 3)"
width=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(struct.unpack(">II", d[16:24])[0], struct.unpack(">II", d[16:24])[1])' c2.png)
length=$(python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(int(d["files"][0]["courses"][1]["length"]))' <("$tool" check --json "$shipped"))
check "picture reaches 40 pixels past the finish" "$((length + 41)) 200" "$width"
contains "render reports the picture" out.txt "c2.png: course 2 of"
"$tool" render "$shipped" --course 99 -o none.png >out.txt 2>&1; check "render of a missing course status" 3 $?
"$tool" render "$shipped" --course 1 -o /nonexistent/dir/c.png >out.txt 2>&1; check "render to an unwritable place status" 3 $?
# The picture never replaces the course file it draws (also through a link).
cp "$shipped" own.dat && ln -s own.dat link.dat
for out in own.dat ./own.dat link.dat; do
  "$tool" render own.dat --course 1 -o "$out" >out.txt 2>&1; check "render -o $out onto its course file: status" 3 $?
  contains "render -o $out onto its course file: message" out.txt "is the same file as the course file own.dat"
done
cmp -s own.dat "$shipped" && echo "ok: the course file is untouched" || { echo "FAIL: render overwrote its course file"; fail=1; }

# fix: LF-only line ends become CR LF, the reading before and after is shown.
tr -d '\r' <"$shipped" >lf.dat
"$tool" check lf.dat >out.txt 2>&1; check "LF-only file: check status" 2 $?
contains "LF-only file: the cause is named first" out.txt "cause: line 1, column 15, offset 14: the line ends are LF only"
"$tool" fix lf.dat -o fixed.dat >out.txt 2>&1; check "fix status" 0 $?
contains "fix shows the reading before" out.txt "before: lf.dat as the game reads it"
contains "fix shows the reading after" out.txt "after: fixed.dat as the game reads it"
cmp -s fixed.dat "$shipped"; check "fix restores the CR LF file exactly" 0 $?
"$tool" fix lf.dat >out.txt 2>&1; check "fix without -o status" 3 $?
# What fix cannot mend: its totals worded as check words them, each problem
# listed once after the reading of the mended file.
while IFS='|' read -r name bytes totals status; do
  printf "$bytes" >case.dat
  "$tool" fix case.dat -o case-fixed.dat >out.txt 2>&1; check "fix $name: status" "$status" $?
  contains "fix $name: totals" out.txt "case-fixed.dat: $totals"
  "$tool" check case-fixed.dat >check.txt 2>&1
  grep -o 'line [0-9]*, column [0-9]*, offset [0-9]*: [a-zA-Z]*' check.txt >places.txt
  while read -r place; do
    check "fix $name: listed once: $place" 1 "$(sed -n '/^after:/,$p' out.txt | grep -c "$place")"
  done <places.txt
done <<'EOF'
an error and a warning|600,10,500,40,2\n-1\n500,10,600,1E39,2\n-1\n|1 error, 1 warning|2
two warnings|600,10,500,40,2\n700,10,650,40,2\n-1\n|0 errors, 2 warnings|1
nothing left|500,10,600,40,2\n-1\n|no problems remain|0
EOF

# The shipped file with its replay, through the game's own command line.
if [ -n "${MAREVOL:-}" ]; then
  cp "$shipped" marevol.dat
  "$MAREVOL" --headless --quiet --script "$MAREVOL_SOURCE_DIR/data/replays/all.script" --trace t.jsonl >out.txt 2>&1
  check "all.script status" 0 $?
  contains "all.script ends in victory" t.jsonl '{"event":"victory"}'
  check "all.script: no crash" 0 "$(grep -c '"end":"crash"' t.jsonl)"
  check "all.script: every course completed" "$(grep -c '"end":"complete"' t.jsonl)" "$(grep -c '"event":"load"' t.jsonl)"
fi
exit $fail
