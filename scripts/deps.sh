#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need
# (--list: only print their names).
set -euo pipefail
pkgs=(build-essential cmake pkg-config libsdl2-dev libpng-dev libgtest-dev
      libbenchmark-dev xvfb xauth x11-apps xdotool python3
      desktop-file-utils appstream dpkg-dev file lintian openbox x11-utils libxtst-dev)
if [ "${1:-}" = "--list" ]; then echo "${pkgs[*]}"; exit 0; fi
missing=()
for p in "${pkgs[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
