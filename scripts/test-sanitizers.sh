#!/usr/bin/env bash
# Builds Tarvelin and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-sanitize/ (or $TARVELIN_SANITIZE_BUILD_DIR) and runs the whole suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVELIN_SANITIZE_BUILD_DIR:-$root/build-sanitize}
"$root/scripts/install-deps.sh"
TARVELIN_BUILD_DIR=$build "$root/scripts/build.sh" -DBUILD_TESTING=ON -DTARVELIN_SANITIZE=ON "$@"
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
# Leaks are not checked: Qt, fontconfig and the web engine keep process-wide
# caches until exit, which would bury a real report. The web engine's own
# Chromium code frees some objects with a size other than the one they were
# made with; that is its own, not ours, so that one check is off.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1:new_delete_type_mismatch=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
ctest --output-on-failure -j2
