#!/usr/bin/env bash
# The browser build: installs what it needs, builds the static site into
# build-web/site/ (every path in it relative: the folder works from any URL).
#   scripts/web.sh                 build the site
#   scripts/web.sh --serve [PORT]  build, then serve it on http://127.0.0.1:PORT/ (default 8000),
#                                  each file compressed (.br or .gz) where the browser accepts it
#   scripts/web.sh --test          build, then run the unit tests under node and
#                                  the page's tests in headless Chromium
#   scripts/web.sh --test --retry  the same, but a test file that fails is run
#                                  once more, and only a second failure fails
#                                  (the page's tests play in real time: CI's
#                                  loaded machine uses this)
# The tests compare the page with the native program and course tool: MAREVOL
# and MAREVOL_COURSE name them (default build/marevol and the course tool
# beside it, built here when missing).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=build port=8000 retry=0
case "${1:-}" in
  "") ;;
  --serve) mode=serve; port="${2:-8000}" ;;
  --test) mode=test; [ "${2:-}" = --retry ] && retry=1 ;;
  *) echo "usage: scripts/web.sh [--serve [PORT] | --test [--retry]]" >&2; exit 2 ;;
esac

SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
need=(emscripten cmake python3 nodejs)
# The unit tests build GoogleTest from the sources Debian ships; the page's
# tests drive Debian's Chromium.
[ "$mode" = test ] && need+=(googletest chromium build-essential libpng-dev libgtest-dev)
# npm installs the page tests' locked packages; Debian's nodejs comes without
# it (a node that brings its own npm needs no package).
[ "$mode" = test ] && ! command -v npm >/dev/null && need+=(npm)
missing=()
for p in "${need[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
fi

# Debian's emscripten runs its JavaScript tools with the machine's node, which
# must find Debian's node modules (acorn).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
tests=OFF; [ "$mode" = test ] && tests=ON
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DMAREVOL_TESTS=$tests \
  -DMAREVOL_WERROR="${MAREVOL_WERROR:-OFF}" >/dev/null
cmake --build build-web -j"${MAREVOL_JOBS:-8}"

case "$mode" in
  serve)
    # Files go out compressed (the .br and .gz beside them), as a web server should send them.
    exec node web/tools/serve.mjs build-web/site "$port" ;;
  test)
    # The native program and course tool (the editor's Solve is compared with it).
    native="${MAREVOL:-build/marevol}"
    course_tool="${MAREVOL_COURSE:-$(dirname "$native")/marevol-course}"
    if [ ! -x "$native" ] || [ ! -x "$course_tool" ]; then
      cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
      cmake --build build -j"${MAREVOL_JOBS:-8}" --target marevol marevol-course
      native=build/marevol course_tool=build/marevol-course
    fi
    if [ "$retry" = 1 ]; then
      ctest --test-dir build-web --output-on-failure -j"${MAREVOL_JOBS:-8}" --repeat until-pass:2
    else
      ctest --test-dir build-web --output-on-failure -j"${MAREVOL_JOBS:-8}"
    fi
    (cd web && npm ci --no-audit --no-fund)
    export MAREVOL="$(realpath "$native")" MAREVOL_COURSE="$(realpath "$course_tool")" MAREVOL_SITE="$(realpath build-web/site)"
    if [ "$retry" = 0 ]; then
      exec node --test --test-concurrency=1 web/test/*.test.mjs
    fi
    # One file at a time; the files that failed are run once more, alone.
    failed=()
    for f in web/test/*.test.mjs; do
      node --test "$f" || failed+=("$f")
    done
    still=()
    for f in "${failed[@]}"; do
      echo "web.sh: $f failed; running it once more"
      node --test "$f" || still+=("$f")
    done
    if [ ${#still[@]} -gt 0 ]; then
      echo "web.sh: failed twice: ${still[*]}" >&2
      exit 1
    fi ;;
esac
