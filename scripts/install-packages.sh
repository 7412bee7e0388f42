#!/usr/bin/env bash
# Installs the Debian packages that the tests or the demo need, unless they are all there.
#   scripts/install-packages.sh test|demo
set -euo pipefail

case "${1:-}" in
  test) packages=(cmake make g++ libgtest-dev python3 g++-mingw-w64-i686 mingw-w64-i686-dev
                  wine wine32:i386 clang-format clang-tidy cppcheck) ;;
  demo) packages=(cmake make g++-mingw-w64-i686 mingw-w64-i686-dev wine wine32:i386 nsis) ;;
  *) echo "usage: $0 test|demo" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "cdlaunch needs these Debian packages: ${missing[*]}" >&2
  echo "Run this script as root, or install sudo, or install them yourself." >&2
  exit 1
fi

echo "==> Installing ${missing[*]} (this can take a few minutes)"
# Wine runs 32-bit Windows programs through its i386 part.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${as_root[@]}" dpkg --add-architecture i386
fi
if ! "${as_root[@]}" apt-get update -q ||
   ! DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q "${missing[@]}"; then
  echo "Could not install ${missing[*]}: see the apt-get messages above." >&2
  exit 1
fi
