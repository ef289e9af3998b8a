# Sourced by the Windows scripts: wine with a private prefix in the build
# folder (or the one MAREVOL_WINEPREFIX names, so that jobs on one machine can
# keep apart), quiet, without Mono or Gecko (nothing here needs them, and wine
# would offer to download them).
export WINEPREFIX="${MAREVOL_WINEPREFIX:-$root/build-windows/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
