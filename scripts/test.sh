#!/usr/bin/env bash
# Installs dependencies, builds and runs the whole test suite: the quick
# suite (the unit tests) first, so that a broken rule fails in seconds, then
# the rest.
#   scripts/test.sh             normal build in build/
#   scripts/test.sh --sanitize  ASan + UBSan build in build-sanitize/
#   scripts/test.sh --ci        as CI runs it (.ci/run): the ci preset in build/
#                               (every warning an error, line tables only,
#                               MAREVOL_COMPILER_LAUNCHER as the compiler
#                               launcher), and a test that fails is run once
#                               more, since the window tests play in real time
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
dir=build; flags=(); repeat=()
case "${1:-}" in
  "") ;;
  --sanitize) dir=build-sanitize; flags=(-DMAREVOL_SANITIZE=ON -DMAREVOL_BENCHMARKS=OFF) ;;
  --ci) repeat=(--repeat until-pass:2) ;;
  *) echo "usage: scripts/test.sh [--sanitize | --ci]" >&2; exit 2 ;;
esac
if [ "${1:-}" = --ci ]; then
  cmake --preset ci >/dev/null
else
  # MAREVOL_WERROR=ON (as CI sets it) makes every compiler warning an error.
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAREVOL_WERROR="${MAREVOL_WERROR:-OFF}" "${flags[@]}" >/dev/null
fi
cmake --build "$dir" -j"$(nproc)"
export SDL_AUDIODRIVER=dummy
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" -L quick "${repeat[@]}"
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" -LE quick "${repeat[@]}"
