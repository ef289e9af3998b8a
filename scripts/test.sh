#!/usr/bin/env bash
# Installs dependencies, builds and runs the whole test suite.
#   scripts/test.sh             normal build in build/
#   scripts/test.sh --sanitize  ASan + UBSan build in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
dir=build; flags=()
if [ "${1:-}" = "--sanitize" ]; then dir=build-sanitize; flags=(-DMAREVOL_SANITIZE=ON -DMAREVOL_BENCHMARKS=OFF); fi
# MAREVOL_WERROR=ON (as CI sets it) makes every compiler warning an error.
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAREVOL_WERROR="${MAREVOL_WERROR:-OFF}" "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
export SDL_AUDIODRIVER=dummy
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
