#!/usr/bin/env bash
# The Windows build: cross-compiled with mingw-w64, tested under wine, packed
# as build-windows/marevol-windows.zip and as an installer,
# build-windows/marevol-setup.exe (NSIS).
#   scripts/windows.sh          install the tools, build, pack the zip
#   scripts/windows.sh --test [--no-sound | --sound]
#                               the same, then the tests under wine (see
#                               scripts/windows-test.sh, which takes the option)
# SDL2, libpng and googletest have no Debian packages for mingw; they are built
# here from Debian's own source packages (fetched with a private apt
# configuration, so the machine's sources stay untouched) and kept in
# build-windows/deps/, so later runs reuse them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows
deps=$out/deps
prefix=$deps/prefix
toolchain=$root/cmake/mingw-w64-x86_64.cmake
triple=x86_64-w64-mingw32
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
pkgs=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 cmake make dpkg-dev xz-utils zip unzip
      ca-certificates nsis patch pulseaudio pulseaudio-utils)
missing=()
for p in "${pkgs[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y \
    --no-install-recommends "${missing[@]}"
fi

# --- Debian source packages, through a private apt configuration -----------
fetch_source() {  # fetch_source PACKAGE: unpacks into $deps/src/PACKAGE-VERSION
  local apt=$deps/apt
  if [ ! -f "$apt/updated" ]; then
    # shellcheck disable=SC1091
    local codename; codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
    # The release with its point releases (the security archive's source
    # pool is not reachable from every machine).
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $codename main" \
      > "$apt/sources.list"
    apt-get "${apt_opts[@]}" update >/dev/null
    touch "$apt/updated"
  fi
  mkdir -p "$deps/src"
  (cd "$deps/src" && apt-get "${apt_opts[@]}" source "$1" >/dev/null)
}
apt_opts=(-q -o "Dir::Etc::SourceList=$deps/apt/sources.list" -o Dir::Etc::SourceParts=-
          -o "Dir::State::Lists=$deps/apt/lists" -o "Dir::Cache=$deps/apt/cache"
          -o APT::Sandbox::User=root -o Debug::NoLocking=1)

# build_dep NAME SOURCE-PACKAGE DIR-GLOB [--patch FILE] CMAKE-OPTIONS...: builds
# and installs into $prefix once, with FILE applied to the source first; the
# stamp file, named after the options and the patch, marks it done (other
# options or another patch build it again).
build_dep() {
  local name=$1 package=$2 glob=$3; shift 3
  local patch=""
  if [ "${1:-}" = --patch ]; then patch=$root/$2; shift 2; fi
  local stamp
  stamp="$deps/$name-$( (echo "$package $*"; [ -z "$patch" ] || cat "$patch") | md5sum | cut -c1-12).done"
  [ -f "$stamp" ] && return 0
  local src
  mkdir -p "$deps/src"
  src=$(find "$deps/src" -maxdepth 1 -type d -name "$glob" | head -n1)
  if [ -z "$src" ]; then
    fetch_source "$package"
    src=$(find "$deps/src" -maxdepth 1 -type d -name "$glob" | head -n1)
  fi
  # The source as unpacked, then the patch (a source patched before with
  # another one is unpacked afresh).
  if [ -n "$patch" ] && ! patch -d "$src" -p1 -R -s -f --dry-run <"$patch" >/dev/null 2>&1; then
    if ! patch -d "$src" -p1 -s -f --dry-run <"$patch" >/dev/null 2>&1; then
      rm -rf "$src"
      fetch_source "$package"
      src=$(find "$deps/src" -maxdepth 1 -type d -name "$glob" | head -n1)
    fi
    patch -d "$src" -p1 -s -f <"$patch"
  fi
  echo "windows.sh: building $name for mingw from $(basename "$src")"
  local start=$SECONDS
  rm -rf "$deps/build-$name"
  cmake -S "$src" -B "$deps/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$deps/build-$name.log"
  cmake --build "$deps/build-$name" -j"$jobs" >>"$deps/build-$name.log"
  cmake --install "$deps/build-$name" >>"$deps/build-$name.log"
  # The licence texts go into the zip.
  mkdir -p "$deps/licences"
  for f in LICENSE LICENSE.txt COPYING; do
    if [ -f "$src/$f" ]; then cp "$src/$f" "$deps/licences/$name.txt"; break; fi
  done
  echo "windows.sh: $name built in $((SECONDS - start)) s"
  rm -f "$deps/$name"-*.done
  touch "$stamp"
}

zlib_static=/usr/$triple/lib/libz.a
export MAREVOL_WINDOWS_PREFIX=$prefix
# Programs the build runs (the icon drawer) run under wine.
# shellcheck source=scripts/windows/wine-env.sh
. "$root/scripts/windows/wine-env.sh"
# Only what the game uses: video with the window's own pixels, events, audio,
# game controllers. No renderer, OpenGL, Vulkan, haptics or sensors, which
# saves a third of the build time. The audio device's buffer is the size the
# game asks for (scripts/windows/sdl-wasapi-buffer.patch).
build_dep sdl2 libsdl2 'libsdl2-2*' --patch scripts/windows/sdl-wasapi-buffer.patch -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_RENDER=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF -DSDL_DIRECTX=OFF \
  -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF
build_dep libpng libpng1.6 'libpng1.6-*' -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY="$zlib_static" -DZLIB_INCLUDE_DIR=/usr/$triple/include
build_dep gtest googletest 'googletest-*' -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON

echo "windows.sh: dependencies ready in $prefix"

# --- the cross build ---------------------------------------------------------
# Everything is linked statically (the C++ runtime, SDL2, libpng, zlib): the
# programs need nothing but the DLLs of Windows itself. -Wno-restrict: gcc 12
# warns wrongly inside its own std::string code when it inlines it (gcc bug
# 105329), and only in this build.
cross=$out/cross
cmake -S . -B "$cross" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DMAREVOL_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="-Wno-restrict" \
  -DMAREVOL_WERROR="${MAREVOL_WERROR:-OFF}" \
  -DZLIB_LIBRARY="$zlib_static" -DPNG_LIBRARY="$prefix/lib/libpng16.a" \
  -DCMAKE_EXE_LINKER_FLAGS="-static" >/dev/null
wine_prefix_ready
cmake --build "$cross" -j"$jobs"

# --- the zip -----------------------------------------------------------------
stage=$out/marevol-windows
rm -rf "$stage" "$out/marevol-windows.zip"
mkdir -p "$stage/replays" "$stage/licences"
cp "$cross/marevol.exe" "$cross/marevol.com" "$cross/marevol-course.exe" "$stage/"
$triple-strip "$stage"/*.exe "$stage"/*.com
cp data/marevol.dat "$stage/"
cp data/replays/*.script "$stage/replays/"
# Text for Notepad: CR LF line ends.
sed 's/$/\r/' scripts/windows/README-Windows.txt > "$stage/README.txt"
licence() { sed 's/$/\r/' "$2" > "$stage/licences/$1.txt"; }
licence marevol LICENSE
licence SDL2 "$deps/licences/sdl2.txt"
licence libpng "$deps/licences/libpng.txt"
licence zlib /usr/share/doc/libz-mingw-w64/copyright
# The C++ runtime (libstdc++, libgcc: GPL 3 with the GCC runtime library
# exception) and the mingw-w64 runtime with its thread library.
licence gcc-runtime /usr/share/doc/gcc-mingw-w64-base/copyright
licence GPL-3 /usr/share/common-licenses/GPL-3
licence mingw-w64-runtime /usr/share/doc/mingw-w64-x86-64-dev/copyright
(cd "$out" && zip -q -r -X marevol-windows.zip marevol-windows)
echo "windows.sh: $out/marevol-windows.zip ($(stat -c %s "$out/marevol-windows.zip") bytes)"

# --- the installer -------------------------------------------------------------
rm -f "$out/marevol-setup.exe"
version=$(sed -n 's/^project(marevol VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DICON="$cross/windows/marevol.ico" \
  -DOUT="$out/marevol-setup.exe" scripts/windows/marevol.nsi
echo "windows.sh: $out/marevol-setup.exe ($(stat -c %s "$out/marevol-setup.exe") bytes)"

if [ "${1:-}" = "--test" ]; then
  exec "$root/scripts/windows-test.sh" "${@:2}"
fi
