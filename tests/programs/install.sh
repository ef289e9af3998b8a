#!/usr/bin/env bash
# Installing: `cmake --install` into a temporary prefix and the Debian package
# both give a game that starts from any folder on its installed course file,
# with its man pages, desktop entry (valid), icon and metainfo (valid); the
# package is one that Debian's own checker, lintian, accepts.
set -u
# shellcheck source=data/checks.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/checks.sh"
for tool in cpack dpkg-deb desktop-file-validate appstreamcli lintian; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps.sh installs it)" >&2; exit 1; }
done
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
mkdir "$work/elsewhere"

# The files every installed tree must hold, relative to its prefix (the
# package has its programs in games/ instead of bin/).
files="bin/marevol share/marevol/marevol.dat share/marevol/replays/course-1.script
  share/man/man6/marevol.6.gz share/man/man1/marevol-course.1.gz
  share/doc/marevol/copyright share/doc/marevol/changelog.gz
  share/applications/org.marevol.Marevol.desktop share/metainfo/org.marevol.Marevol.metainfo.xml
  share/icons/hicolor/48x48/apps/marevol.png share/icons/hicolor/128x128/apps/marevol.png
  share/icons/hicolor/256x256/apps/marevol.png share/doc/marevol/README.md share/doc/marevol/COURSES.md"
[ -n "${MAREVOL_COURSE:-}" ] && files="$files bin/marevol-course"

# check_tree NAME PREFIX [BIN]: the files, the entries valid, and the first
# course won from another folder by its replay, on the installed course file.
# BIN is the programs' folder (bin by default).
check_tree() {
  local name=$1 prefix=$2 bin=${3:-bin} f missing=""
  for f in $files; do f=${f/#bin\//$bin/}; [ -f "$prefix/$f" ] || missing="$missing $f"; done
  check "$name: installed files" "" "$missing"
  desktop-file-validate "$prefix/share/applications/org.marevol.Marevol.desktop"
  check "$name: desktop entry valid" 0 $?
  appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.marevol.Marevol.metainfo.xml" >"$work/as.txt" 2>&1
  check "$name: metainfo valid" 0 $?
  check "$name: man page gzipped" "marevol" "$(gzip -dc "$prefix/share/man/man6/marevol.6.gz" | awk '/^\.TH/ { print tolower($2) }')"
  check "$name: icon is a PNG" "PNG" "$(head -c 4 "$prefix/share/icons/hicolor/128x128/apps/marevol.png" | tail -c 3)"
  (cd "$work/elsewhere" && "$prefix/$bin/marevol" --headless --quiet \
      --replay "$prefix/share/marevol/replays/course-1.script" --trace t.jsonl >out.txt 2>&1)
  check "$name: runs from another folder" 0 $?
  check "$name: the installed first course won" 1 "$(grep -c '"event":"complete"' "$work/elsewhere/t.jsonl")"
  if [ -x "$prefix/$bin/marevol-course" ]; then
    "$prefix/$bin/marevol-course" check "$prefix/share/marevol/marevol.dat" >/dev/null
    check "$name: the course tool checks the installed file" 0 $?
  fi
}

cmake --install "$MAREVOL_BINARY_DIR" --prefix "$work/prefix" >"$work/install.txt" 2>&1
check "cmake --install" 0 $?
check_tree "install" "$work/prefix"
# The tree may be moved: the game looks beside itself, not at the prefix.
mv "$work/prefix" "$work/moved"
check_tree "moved install" "$work/moved"

# The Debian package.
cpack --config "$MAREVOL_BINARY_DIR/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.txt" 2>&1
check "cpack" 0 $?
deb=$(ls "$work"/deb/marevol_*.deb 2>/dev/null | head -n 1)
if [ -z "$deb" ]; then echo "FAIL: no .deb"; cat "$work/cpack.txt"; exit 1; fi
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libpng16 libstdc++6; do
  case "$depends" in *"$lib"*) echo "ok: depends on $lib" ;; *) echo "FAIL: no $lib in Depends"; fail=1 ;; esac
done
if [ "${MAREVOL_HAVE_SDL:-OFF}" = "ON" ]; then
  case "$depends" in *libsdl2*) echo "ok: depends on libsdl2" ;; *) echo "FAIL: no libsdl2 in Depends"; fail=1 ;; esac
fi
check "section" games "$(dpkg-deb -f "$deb" Section)"
# Only the game's files: nothing of the build's tests, benchmarks or tools.
extra=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v '/$' |
  grep -Ev '^\./usr/(games/marevol(-course)?|share/(marevol|doc/marevol|man/man[16]|applications|metainfo|icons/hicolor)/.*)$' || true)
check "nothing else in the package" "" "$extra"
# Debian's checker: no error and no warning (its notes, "I:", may stay).
lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1
grep -E '^[EW]: ' "$work/lintian.txt"
check "lintian: no error or warning" "" "$(grep -E '^[EW]: ' "$work/lintian.txt" | head -n 1)"
check "lintian ran on the package" "" "$(grep -vE '^[EWIPNX]: |root privileges' "$work/lintian.txt" | head -n 1)"
dpkg-deb -x "$deb" "$work/root"
check_tree "package" "$work/root/usr" games
exit $fail
