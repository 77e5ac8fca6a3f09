#!/usr/bin/env bash
# Builds Crateview on Debian bookworm, installing what is missing, then either
# starts the program or runs the whole test suite; optionally it makes the
# Debian package and runs the checks a Debian maintainer runs on it.
#   ./setup.sh run [crateview arguments...]
#   ./setup.sh test
#   ./setup.sh package
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-}
case "$mode" in
  run|test|package) shift ;;
  *) echo "usage: $0 run [arguments...] | $0 test | $0 package" >&2; exit 2 ;;
esac

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-svg-dev qt6-gtk-platformtheme
  gettext innoextract fonts-liberation
  liblzma-dev zlib1g-dev libbz2-dev nettle-dev libsodium-dev nlohmann-json3-dev
)
# The tests also build small Windows executables (version resources) and
# run the GUI on the offscreen platform.
# The desktop test opens a setup the way a file manager does, under Xvfb with
# a window manager.
if [ "$mode" = test ]; then
  packages+=(gcc-mingw-w64-x86-64 gcc-mingw-w64-i686 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
             xvfb openbox x11-utils wmctrl libglib2.0-bin desktop-file-utils shared-mime-info)
fi
# The package and its checks; the package test (tests/package) needs the
# last three.
if [ "$mode" = package ]; then
  packages+=(dpkg-dev file lintian desktop-file-utils appstream man-db
             mmdebstrap xvfb python3)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
fi

build=${CRATEVIEW_BUILD_DIR:-build}
# Builds from several checkouts on one machine take turns.
. cmake/build-lock.sh
take_build_lock
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ "$mode" = test ]; then
  cmake --build "$build" -j2
elif [ "$mode" = package ]; then
  # What the package installs: no tests or benchmarks.
  cmake --build "$build" -j2 --target crateview innounp crateview_catalogs crateview_desktop_files
else
  # What the window needs, no tests or benchmarks: the program, the tool
  # beside it and the message catalogs.
  cmake --build "$build" -j2 --target crateview innounp crateview_catalogs
fi
release_build_lock

if [ "$mode" = test ]; then
  cd "$build"
  exec ctest --output-on-failure -j2
elif [ "$mode" = package ]; then
  (cd "$build" && rm -f crateview_*.deb && cpack -G DEB >/dev/null)
  deb=$(ls "$build"/crateview_*.deb)
  exec share/check-package.sh "$deb"
else
  exec "$build/crateview" "$@"
fi
