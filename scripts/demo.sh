#!/usr/bin/env bash
# Shows cdlaunch as a user would see it, under Wine: C:\INSTALL holds cdlaunch.exe and a
# setup.ins, D: is a CD-ROM drive without a disc, and E: holds a real installer's disc.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

step() { printf '\n==> %s\n' "$*"; }

step "Checking the packages the demo needs"
scripts/install-packages.sh demo

step "Building cdlaunch.exe and the demo program"
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target cdlaunch demo_app >/dev/null

demo="$top/build/demo"
disc="$demo/disc_e"
mkdir -p "$disc"
step "Building the installation disc with makensis"
makensis -V2 -DAPP="$top/build/win32/demo_app.exe" -DOUT="$disc/setup.exe" "$top/demo/installer.nsi"

export WINEPREFIX="$demo/prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/ready" ]; then
  step "Making a 32-bit Wine machine in build/demo/prefix (once; about 15 seconds)"
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/ready"
else
  step "Reusing the Wine machine in build/demo/prefix"
fi

step "Setting up C:\\INSTALL, an empty CD-ROM drive D: and the disc in E:"
install_dir="$WINEPREFIX/drive_c/INSTALL"
mkdir -p "$install_dir"
cp "$top/build/win32/cdlaunch.exe" "$top/demo/setup.ins" "$install_dir/"
ln -sfn "$demo/no-disc-in-d" "$WINEPREFIX/dosdevices/d:"
ln -sfn "$disc" "$WINEPREFIX/dosdevices/e:"
wine reg add 'HKLM\Software\Wine\Drives' /v d: /d cdrom /f >/dev/null 2>&1
wine reg add 'HKLM\Software\Wine\Drives' /v e: /d cdrom /f >/dev/null 2>&1
wineserver -k  # the drive types are read when the server starts
installed="$WINEPREFIX/drive_c/Program Files/cdlaunch demo"
rm -rf "$installed"

step "Running C:\\INSTALL\\cdlaunch.exe"
echo
cd "$install_dir"
status=0
wine 'C:\INSTALL\cdlaunch.exe' || status=$?
echo
echo "(cdlaunch.exe ended with exit status $status)"

step "What the installer put in C:\\Program Files\\cdlaunch demo"
if [ ! -f "$installed/demo_app.exe" ]; then
  echo "Nothing was installed." >&2
  exit 1
fi
ls -l "$installed"
echo
echo "options.txt:"
tr -d '\r' < "$installed/options.txt" | sed 's/^/  /'
echo
echo "Running the installed program:"
wine 'C:\Program Files\cdlaunch demo\demo_app.exe'
