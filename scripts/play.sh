#!/usr/bin/env bash
# Installs what the game needs, builds it and starts it on the bundled course
# file. Extra arguments go to the game (e.g. scripts/play.sh 500 to slow it down).
# The game runs in the folder it was started from, so F12 pictures and files
# named in the arguments (--record run.script) are where the player is; it
# finds marevol.dat beside the program when that folder has none.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target marevol marevol-course
exec "$root/build/marevol" "$@"
