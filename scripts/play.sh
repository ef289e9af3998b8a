#!/usr/bin/env bash
# Installs what the game needs, builds it and starts it on the bundled course
# file. Extra arguments go to the game (e.g. scripts/play.sh 500 to slow it down).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target marevol marevol-course
cd build   # marevol.dat, the default course file, is copied beside the binary
exec ./marevol "$@"
