#!/usr/bin/env bash
# --verify proves what a recording did: every default replay verifies (status
# 0) with the figures of its own trace; a cut recording, one made on another
# course file and a hostile one are refused clearly. --keep and --records keep
# and list best times in $XDG_DATA_HOME only, and a headless run keeps none.
set -euo pipefail

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
export XDG_DATA_HOME="$tmp/data" HOME="$tmp/home"
src="$MAREVOL_SOURCE_DIR"
cp "$src/data/marevol.dat" marevol.dat
fail=0
ok() { echo "ok: $1"; }
bad() { echo "FAIL: $1"; fail=1; }
# status CMD...: the exit status of CMD, its output in out.txt and err.txt.
status() {
  local s=0
  "$@" >out.txt 2>err.txt || s=$?
  echo "$s"
}

# The figures of a trace, in the form --verify --json gives them: for each
# finished course its number, frames, first and last frame and lives lost.
figures_of_trace() {
  python3 - "$1" <<'PY'
import json, sys
course, first, lives, out = 0, None, 0, []
for line in open(sys.argv[1]):
    r = json.loads(line)
    if r.get("event") == "load":
        course, first, lives = course + 1, None, 0
    elif "frame" in r:
        if first is None: first = r["frame"]
        if r["end"] == "crash": lives += 1
        if r["end"] == "complete":
            out.append([course, r["frame"] - first + 1, first, r["frame"], lives])
print(json.dumps(out))
PY
}
figures_of_verify() {
  python3 -c '
import json, sys
v = json.load(sys.stdin)
print(json.dumps([[c["course"], c["frames"], c["firstFrame"], c["finishFrame"], c["livesLost"]] for c in v["courses"]]))
assert all(abs(c["seconds"] - c["frames"] / 18.2) < 0.006 for c in v["courses"])' <out.txt
}

# --- Every default replay: status 0, the figures of its trace.
for replay in "$src"/data/replays/*.script; do
  name=$(basename "$replay")
  "$MAREVOL" --headless --quiet --script "$replay" --trace "$name.jsonl"
  want=$(figures_of_trace "$name.jsonl")
  s=$(status "$MAREVOL" --verify "$replay" --json)
  got=$(figures_of_verify)
  if [ "$s" = 0 ] && [ "$got" = "$want" ] && [ "$want" != "[]" ]; then ok "$name verifies: $got"; else bad "$name: status $s, $got, trace $want"; cat err.txt; fi
done
s=$(status "$MAREVOL" --verify "$src/data/replays/all.script")
grep -qx "course 8: 969 frames (3491..4459), 53.24 s, 0 lives lost" out.txt && grep -qx "ended: victory in frame 4459" out.txt &&
  [ "$s" = 0 ] && ok "the text form names each course, its time and the end" || { bad "text form"; cat out.txt; }

# --- A recording of a headless session with crashes and an Esc.
printf 'wait Shift\nframe 1 Right Right Up Up Up\nframe 300 Esc\n' >keys.txt
"$MAREVOL" --headless --quiet --script keys.txt --record whole.script --trace whole.jsonl
# Every recording names its course file in its second line; an older one has
# no such line, and gets it here.
if ! sed -n 2p whole.script | grep -q '^# course file: '; then
  sed -i "1a # course file: $(stat -c %s marevol.dat) bytes, sha256 $(sha256sum marevol.dat | cut -c1-64), start course 1" whole.script
fi
s=$(status "$MAREVOL" --verify whole.script --json)
[ "$s" = 0 ] && grep -q '"end":"esc"' out.txt && grep -q '"whole":true' out.txt && ok "a whole recording verifies" || { bad "whole recording: $s"; cat out.txt err.txt; }
[ "$(figures_of_verify)" = "$(figures_of_trace whole.jsonl)" ] && ok "its figures are the trace's" || bad "figures of whole.script"

# Cut short: the end line and the frames after line 200 are gone.
head -n 200 whole.script >cut.script
s=$(status "$MAREVOL" --verify cut.script)
[ "$s" = 1 ] && grep -q "ended: cut short" out.txt && grep -q "not verified: the recording was cut short" out.txt && ok "a cut recording: status 1" || { bad "cut recording: $s"; cat out.txt err.txt; }

# Another course file: one obstacle moved.
sed '1s/^\([0-9]*\)/1\1/' marevol.dat >moved.dat
s=$(status "$MAREVOL" --verify whole.script --course-file moved.dat --json)
[ "$s" = 1 ] && grep -q '"fits":false' out.txt && grep -q 'made on another course file' out.txt && ok "another course file: status 1" || { bad "another course file: $s"; cat out.txt err.txt; }
s=$(status "$MAREVOL" --verify whole.script --course-file moved.dat)
grep -q "^not verified: it was made on another course file" out.txt && [ "$s" = 1 ] && ok "the text names the other file" || bad "text for another file"

# Hostile recordings: each refused with a clear message, never run for long.
printf '# recorded session: replay with --replay FILE\nframe 1 Nonsense\n' >bad-key.script
printf '# recorded session: replay with --replay FILE\nclock 99999999999 43200.00\n# session ended in frame 99999999999\n' >far.script
head -c 100000 /dev/urandom >noise.script
printf '# recorded session: replay with --replay FILE\n%070000d\n' 0 >long.script
for case in "bad-key.script:2:line 2" "far.script:1:more than 1572480" "noise.script:2:line" "long.script:2:line 2" "nosuch.script:2:nosuch.script" "-:2:standard input"; do
  IFS=: read -r file want text <<<"$case"
  s=$(status timeout 20 "$MAREVOL" --verify "$file")
  if [ "$s" = "$want" ] && grep -qF "$text" out.txt err.txt; then ok "$file: status $s, \"$text\""; else bad "$file: status $s"; cat out.txt err.txt; fi
done

# --- Usage errors: status 2.
for args in "--keep" "--json" "--verify whole.script --records" "--verify whole.script --trace t.jsonl" "--watch-record 0" "--records --replay whole.script"; do
  # shellcheck disable=SC2086
  s=$(status "$MAREVOL" $args)
  [ "$s" = 2 ] && ok "$args: status 2" || bad "$args: status $s"
done

# --- --keep and --records, in $XDG_DATA_HOME only.
s=$(status "$MAREVOL" --records --json)
[ "$s" = 0 ] && grep -q '"records":\[\]' out.txt && ok "no records at first" || bad "records at first: $(cat out.txt)"
"$MAREVOL" --verify "$src/data/replays/course-2.script" --keep >keep.txt
grep -qx "course 1: kept as the best time" keep.txt && grep -qx "course 2: kept as the best time" keep.txt && ok "--keep keeps the courses" || { bad "--keep"; cat keep.txt; }
hash=$(sha256sum marevol.dat | cut -c1-64)
[ -f "$XDG_DATA_HOME/marevol/records/$hash/course-2.script" ] && ok "one file a course, by the course file's hash" || bad "no records file"
"$MAREVOL" --verify "$src/data/replays/all.script" --keep >keep.txt
grep -qx "course 1: the best time kept is as good or better (183 frames, 0 lives lost)" keep.txt && grep -qx "course 8: kept as the best time" keep.txt && ok "a tie is not kept again; new courses are" || { bad "second --keep"; cat keep.txt; }
s=$(status "$MAREVOL" --verify cut.script --keep)
[ "$s" = 1 ] && grep -q "not verified" out.txt && ! grep -q "kept" out.txt && ok "nothing is kept from what does not verify" || bad "kept from a cut recording"
"$MAREVOL" --records >out.txt
[ "$(grep -c '^course ' out.txt)" = 8 ] && grep -q "^course 3: 562 frames, 30.88 s, 0 lives lost, 20" out.txt && ok "--records lists them" || { bad "--records"; cat out.txt; }
# A kept file is itself a recording that verifies.
s=$(status "$MAREVOL" --verify "$XDG_DATA_HOME/marevol/records/$hash/course-8.script")
[ "$s" = 0 ] && grep -q "^course 8: 969 frames" out.txt && ok "a kept record verifies" || bad "kept record: $s"
# The records of another course file are its own.
s=$(status "$MAREVOL" --records --course-file moved.dat)
grep -q "none kept yet" out.txt && ok "another course file has none" || bad "records of moved.dat"
# A damaged file is named and set aside, never fatal.
echo garbage >"$XDG_DATA_HOME/marevol/records/$hash/course-5.script"
s=$(status "$MAREVOL" --records)
[ "$s" = 0 ] && grep -q "course-5.script is damaged" err.txt && [ -f "$XDG_DATA_HOME/marevol/records/$hash/course-5.script.damaged" ] &&
  [ "$(grep -c '^course ' out.txt)" = 7 ] && ok "a damaged file is set aside" || { bad "damaged file: $s"; cat err.txt; }
# --watch-record plays the kept run (headless here) to its finish.
"$MAREVOL" --headless --quiet --watch-record 2 --trace watch.jsonl
[ "$(tail -n 1 watch.jsonl | grep -o '"frame":[0-9]*,')" = '"frame":565,' ] && grep -q '"end":"complete"' watch.jsonl && ok "--watch-record plays the run to its finish" || bad "--watch-record"
s=$(status "$MAREVOL" --headless --watch-record 5)
[ "$s" = 2 ] && grep -q "no best run of course 5" err.txt && ok "--watch-record of a course with none: status 2" || bad "--watch-record 5: $s"

# --- Headless runs never keep anything.
before=$(find "$XDG_DATA_HOME" -type f | sort | xargs md5sum)
"$MAREVOL" --headless --quiet --script "$src/data/replays/all.script"
"$MAREVOL" --headless --quiet --replay whole.script
[ "$(find "$XDG_DATA_HOME" -type f | sort | xargs md5sum)" = "$before" ] && [ ! -e "$HOME/.local" ] && ok "headless runs keep nothing" || bad "a headless run wrote records"

exit $fail
