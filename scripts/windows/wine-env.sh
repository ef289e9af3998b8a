# shellcheck shell=bash
# Sourced by the Windows scripts: wine with a private prefix in the build
# folder (or the one MAREVOL_WINEPREFIX names, so that jobs on one machine can
# keep apart), quiet, without Mono or Gecko (nothing here needs them, and wine
# would offer to download them).
export WINEPREFIX="${MAREVOL_WINEPREFIX:-$root/build-windows/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# Makes the prefix once, alone. Wine programs started side by side on a prefix
# that does not exist yet race to make it, and some of them fail ("chdir to
# .../server-...: No such file or directory"): the build draws its icons with
# several at once, and ctest runs the tests in parallel.
wine_prefix_ready() {
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  local start=$SECONDS
  wine cmd /c exit >/dev/null 2>&1 || true
  wineserver -w
  [ -f "$WINEPREFIX/system.reg" ] || { echo "wine: could not make the prefix $WINEPREFIX" >&2; return 1; }
  echo "wine: prefix made in $((SECONDS - start)) s"
}
