#!/usr/bin/env bash
# Installs what is missing, builds Tarvelin and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DBUILD_TESTING=OFF
exec "${TARVELIN_BUILD_DIR:-$root/build}/tarvelin" "$@"
