#!/usr/bin/env bash
# The include rules of ARCHITECTURE.md, and every source file listed in the
# build: a change that breaks one names the file and the line.
set -euo pipefail
cd "$MAREVOL_SOURCE_DIR"

status=0
# check DESCRIPTION OFFENDING-LINES
check() {
  if [ -n "$2" ]; then
    echo "$1:" >&2
    echo "$2" >&2
    status=1
  fi
}

check "a display/ header includes flow/game.hpp" \
  "$(grep -Hn '#include "flow/game.hpp"' display/*.hpp || true)"
check "flow/ includes a backend" \
  "$(grep -Hn '#include "platform/\(headless\|sdl\|web\|os\)/' flow/* || true)"
check "flow/ includes display/ beyond what start-up draws" \
  "$(grep -Hn '#include "display/' flow/* | grep -v '^flow/startup\.cpp:[0-9]*:#include "display/\(playfield\|wind_arrow\)\.hpp"' || true)"
check "display/ includes more of flow/ than the race state and its rules" \
  "$(grep -Hn '#include "flow/' display/* | grep -v 'flow/race_\(state\|rules\)\.hpp"' || true)"
check "game code includes SDL, a tool, the support library, tests, benchmarks or fuzz targets" \
  "$(grep -Hn '#include [<"]\(SDL\|tools/\|support/\|tests/\|bench/\|fuzz/\)' flow/* sim/* display/* || true)"
# (The browser build's main, like main.cpp, puts the game together.)
check "platform/ includes game code" \
  "$(grep -Hn '#include "\(flow\|sim\|display\)/' platform/*.?pp platform/*/*.?pp | grep -v '^platform/web/web_main\.cpp:' || true)"

check "a file(GLOB) in the build: list the files by name" \
  "$(grep -Hn 'file(GLOB' CMakeLists.txt cmake/*.cmake || true)"

# Every C++ source and every program test of the tree is named in the build
# (there is no file(GLOB)).
unlisted=""
while IFS= read -r f; do
  f=${f#./}
  case "$f" in
    fuzz/entry/*) name=$(basename "$f" .cpp); grep -q "foreach(name .*\b$name\b" CMakeLists.txt || unlisted+="$f"$'\n' ;;
    *) grep -qF "$f" CMakeLists.txt cmake/*.cmake || unlisted+="$f"$'\n' ;;
  esac
done < <(find . -name '*.cpp' -not -path './build*' -not -path './.git/*' | sort)
check "source files not listed in CMakeLists.txt" "${unlisted%$'\n'}"
unlisted=""
for f in tests/programs/*.sh; do
  name=$(basename "$f" .sh)
  grep -q "foreach(name .*\b$name\b" CMakeLists.txt cmake/*.cmake || unlisted+="$f"$'\n'
done
check "program tests not listed in CMakeLists.txt or cmake/" "${unlisted%$'\n'}"

# The browser build runs the unit tests of the shared list
# (cmake/source_lists.cmake); the native build adds only those of the course
# tool, the image files and the search (cmake/web.cmake says why).
tests_of() { sed -n '/add_executable(marevol_tests/,/)/p' "$1" | grep -o 'tests/test_[a-z0-9_]*\.cpp' | sort; }
check "unit tests of the native build missing from the browser build's list in cmake/source_lists.cmake" \
  "$(tests_of CMakeLists.txt | grep -v -x -E 'tests/test_(course_tool|image_dump|search)\.cpp')"

exit "$status"
