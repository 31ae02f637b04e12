#!/usr/bin/env bash
# Installs what is missing, builds Tarvelin with its tests and runs them headless.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVELIN_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DBUILD_TESTING=ON
export QT_QPA_PLATFORM=offscreen
# Tests run as root in CI, where Chromium refuses its sandbox; the program itself never turns it off.
export QTWEBENGINE_DISABLE_SANDBOX=1
cd "$build"
ctest --output-on-failure -j2 "$@"
