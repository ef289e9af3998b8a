#!/usr/bin/env bash
# The mutation run: slips of the game's rules (tools/mutate/mutants.txt), each
# applied alone to a scratch copy of the tree, built and tested there. Reports
# the mutants that no test catches.
#   scripts/mutate.sh                      every mutant, one worker
#   scripts/mutate.sh --jobs 3 --cores 2   three workers side by side
#   scripts/mutate.sh 'course_file.*'      the mutants whose names match
#   scripts/mutate.sh --sample 3           three at random (the seed is printed;
#                                          --seed S runs the same three again)
#   scripts/mutate.sh --list | --check     the table; whether every mutant applies
# The copies and their build folders stay in /tmp/marevol-mutate (or
# MAREVOL_MUTATE_DIR, or --scratch DIR), so that a later run rebuilds only what
# changed.
set -euo pipefail
exec python3 "$(dirname "$0")/../tools/mutate/mutate.py" "$@"
