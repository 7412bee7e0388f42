#!/usr/bin/env bash
# Builds both presets and runs every test: the unit tests, the static checks, and the real
# cdlaunch.exe under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh test
cmake --workflow --preset native
cmake --workflow --preset win32
scripts/lint.sh
ctest --preset wine
