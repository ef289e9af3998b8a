# Sourced by the Windows scripts: wine with a private prefix in the build
# folder, quiet, without Mono or Gecko (nothing here needs them, and wine
# would offer to download them).
export WINEPREFIX="$root/build-windows/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
