#!/usr/bin/env bash
# What the outputs will really be: a symbolic link is followed, also one to a
# file that does not exist yet, before outputs are compared; no output is
# created or emptied by a run that does not start; a name as long as the file
# system allows works for every output, temporary file or not.
set -u
# shellcheck source=data/checks.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/checks.sh"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$MAREVOL_SOURCE_DIR/data/marevol.dat" .
mkdir sub

# Links to outputs that do not exist yet: each pair is the same file.
while IFS='|' read -r label make first second; do
  rm -rf t.jsonl lnk lnk2 sub/lnk
  eval "$make"
  "$MAREVOL" --headless --quiet --frames 5 --trace "$first" --record "$second" 2>err.txt
  check "$label: status" 2 $?
  contains "$label: message" err.txt "is the same file as"
  check "$label: nothing written" "" "$(find . -name t.jsonl)"
done <<'CASES'
dangling link|ln -s t.jsonl lnk|t.jsonl|lnk
dangling link, other way round|ln -s t.jsonl lnk|lnk|t.jsonl
dangling link in another folder|ln -s ../t.jsonl sub/lnk|t.jsonl|sub/lnk
absolute dangling link|ln -s "$PWD/t.jsonl" lnk|lnk|t.jsonl
two links in a row|ln -s t.jsonl lnk2; ln -s lnk2 lnk|t.jsonl|lnk
two dangling links to one file|ln -s t.jsonl lnk; ln -s t.jsonl lnk2|lnk|lnk2
CASES
rm -f lnk lnk2 sub/lnk
# A dangling link to the course file's name in another case is no clash, but
# one to a script that exists is.
printf 'wait Shift\n' >in.script
ln -s in.script lnk
"$MAREVOL" --headless --quiet --frames 5 --script in.script --trace lnk 2>err.txt
check "link to the script: status" 2 $?
contains "link to the script: message" err.txt "--trace lnk is the same file as --script in.script"
rm -f lnk

# A run that cannot start leaves every output as it was.
if [ "${MAREVOL_HAVE_SDL:-OFF}" = ON ]; then
  # The window's settings file is an input too.
  mkdir -p config/marevol && echo "scale = 2" >config/marevol/settings.ini
  ln -s config/marevol/settings.ini lnk
  XDG_CONFIG_HOME=$PWD/config "$MAREVOL" --trace lnk >/dev/null 2>err.txt
  check "output over the settings file: status" 2 $?
  contains "output over the settings file: message" err.txt "is the same file as the settings file"
  check "output over the settings file: untouched" "scale = 2" "$(cat config/marevol/settings.ini)"
  rm -f lnk
  for option in --record --trace; do
    echo "keep me" >keep.txt
    env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER= XDG_RUNTIME_DIR="$work" "$MAREVOL" "$option" keep.txt \
      >/dev/null 2>err.txt
    check "$option with no display: status" 2 $?
    check "$option with no display: the file is untouched" "keep me" "$(cat keep.txt)"
    rm -f new.txt
    env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER= XDG_RUNTIME_DIR="$work" "$MAREVOL" "$option" new.txt \
      >/dev/null 2>&1
    check "$option with no display: no file made" "" "$(find . -name new.txt)"
  done
fi

# Names of 254 bytes (and 255 where the system allows it) for every output.
limit=$(getconf NAME_MAX .)
for length in 254 "$limit"; do
  base=$(head -c "$((length - 4))" </dev/zero | tr '\0' n)
  mkdir long && cd long || exit 1
  "$MAREVOL" --headless --quiet --course-file ../marevol.dat --frames 3 --screenshot "${base}.png" \
    --dump-screen "${base:1}x.pgm" --record "${base:2}xy.rec" --trace "${base:3}xyz.jso" 2>err.txt
  check "$length-byte names: status" 0 $?
  check "$length-byte names: every output there" 4 "$(find . -type f ! -name err.txt | wc -l)"
  "$MAREVOL_COURSE" fix ../marevol.dat -o "${base}.dat" >/dev/null 2>err.txt
  check "$length-byte name for fix -o: status" 0 $?
  check "$length-byte name for fix -o: written" "$(cat ../marevol.dat | wc -c)" "$(wc -c <"${base}.dat")"
  "$MAREVOL_COURSE" render ../marevol.dat --course 1 -o "${base:1}x.png" >/dev/null 2>err.txt
  check "$length-byte name for render -o: status" 0 $?
  check "$length-byte names: no temporary file left" "" "$(find . -name '.*tmp*')"
  cd .. && rm -rf long
done
exit $fail
