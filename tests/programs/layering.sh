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

# The files of the tree: what git tracks (and new files not ignored), or
# outside a checkout every file; never those of a build folder (one that holds
# a CMakeCache.txt), whatever its name and whether or not git ignores it.
build_folders=$(find . -name CMakeCache.txt -not -path './.git/*' -printf '%h\n' | sed 's#^\./##')
tracked() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard -- "$@"
  else
    find . -type f -not -path './.git/*' | sed 's#^\./##' | while IFS= read -r f; do
      for pattern in "$@"; do
        # shellcheck disable=SC2053
        if [[ $f == $pattern ]]; then echo "$f"; break; fi
      done
    done
  fi | awk -v builds="$build_folders" '
    BEGIN { n = split(builds, b, "\n") }
    { for (i = 1; i <= n; i++) if (b[i] != "" && b[i] != "." && index($0, b[i] "/") == 1) next; print }' | sort -u
}

# The floors: each folder includes only the folders of its row (and itself).
declare -A may_include=(
  [app]="flow sim display state platform machine program os"
  [flow]="sim display state machine program os"
  [sim]="display state machine program os"
  [display]="state machine"
  [state]="machine program os"
  [platform]="machine program os"
  [machine]="program os"
  [program]="os"
  [os]=""
)
project_folders=" app flow sim display state platform machine program os support tools tests bench fuzz "
for floor in app flow sim display state platform machine program os; do
  allowed=" $floor ${may_include[$floor]} "
  offending=""
  while IFS= read -r f; do
    [ -f "$f" ] || continue
    while IFS=: read -r line target; do
      folder=${target%%/*}
      case "$project_folders" in *" $folder "*) ;; *) continue ;; esac
      case "$allowed" in *" $folder "*) ;; *) offending+="$f:$line: includes $target"$'\n' ;; esac
    done < <(grep -no '^#include "[^"]*"' "$f" | sed 's/#include "\(.*\)"/\1/')
  done < <(tracked "$floor/*.cpp" "$floor/*.hpp")
  check "$floor/ includes a folder that is not below it (it may include: ${may_include[$floor]:-nothing of the project})" \
    "${offending%$'\n'}"
done

check "game code includes SDL, the browser's or the system's own headers" \
  "$(tracked 'flow/*' 'sim/*' 'display/*' 'state/*' 'machine/*' 'program/*' |
     xargs grep -Hn '#include [<"]\(SDL\|windows\.h\|dirent\.h\|sys/\|unistd\.h\|fcntl\.h\|emscripten\)' || true)"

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
done < <(tracked '*.cpp' | sort)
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

# The checks themselves, once, on a copy of the files they read: a build
# folder of any name (here out/, which git does not ignore) is never read,
# in a checkout or not; a stray source file outside it is still found.
if [ -z "${LAYERING_COPY:-}" ]; then
  copy=$(mktemp -d); trap 'rm -rf "$copy"' EXIT
  tracked '*.cpp' '*.hpp' CMakeLists.txt 'cmake/*.cmake' 'tests/programs/*.sh' | while IFS= read -r f; do
    mkdir -p "$copy/$(dirname "$f")" && cp "$f" "$copy/$f"
  done
  mkdir -p "$copy/out/CMakeFiles/3.25.1/CompilerIdCXX"
  : >"$copy/out/CMakeCache.txt"
  echo 'int main() {}' >"$copy/out/CMakeFiles/3.25.1/CompilerIdCXX/CMakeCXXCompilerId.cpp"
  echo '#include "app/main.hpp"' >"$copy/out/stray.hpp"
  self=$(realpath "$0")
  run_copy() { (cd "$copy" && LAYERING_COPY=1 MAREVOL_SOURCE_DIR="$copy" bash "$self" >"$copy.out" 2>&1); }
  for kind in "not a checkout" "a checkout"; do
    if [ "$kind" = "a checkout" ]; then
      git -C "$copy" init -q && git -C "$copy" add -A -- . ':!out' 2>/dev/null
    fi
    if ! run_copy; then
      echo "in $kind, a build folder named out/ was read:" >&2; cat "$copy.out" >&2; status=1
    fi
    echo 'int stray() { return 0; }' >"$copy/flow/stray.cpp"
    if run_copy || ! grep -q '^flow/stray.cpp$' "$copy.out"; then
      echo "in $kind, an unlisted source outside the build folder was not found:" >&2; cat "$copy.out" >&2; status=1
    fi
    rm "$copy/flow/stray.cpp"
  done
  rm -f "$copy.out"
fi

exit "$status"
