#!/usr/bin/env bash
# Builds the Debian package of Tarvelin in build-package/ (or $TARVELIN_PACKAGE_BUILD_DIR)
# and prints the package's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVELIN_PACKAGE_BUILD_DIR:-$root/build-package}
TARVELIN_WITH_PACKAGING=1 "$root/scripts/install-deps.sh" >&2
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >&2
cmake --build "$build" -j2 >&2
rm -f "$build"/tarvelin_*.deb
(cd "$build" && cpack -G DEB >&2)
ls "$build"/tarvelin_*.deb
