#!/usr/bin/env bash
# Compares Tarvelin's start-up with a bare Qt program showing one QMainWindow.
# Usage: bench/startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
runs=${2:-20}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTARVELIN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target bench_startup >/dev/null
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_CONFIG_HOME=$(mktemp -d)
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
measure() {
    for _ in $(seq "$runs"); do
        python3 - "$build/bench/bench_startup" "$1" <<'PY'
import subprocess, sys, time
start = time.monotonic_ns()
out = subprocess.run([sys.argv[1], sys.argv[2], str(start)], capture_output=True, text=True).stdout.strip()
print(out)
PY
    done | median
}
bare=$(measure bare)
tarvelin=$(measure tarvelin)
echo "bare QMainWindow: ${bare} ms (median of $runs)"
echo "Tarvelin:         ${tarvelin} ms (median of $runs)"
awk -v a="$tarvelin" -v b="$bare" 'BEGIN { printf "ratio: %.2f (goal: at most 1.5)\n", a / b }'
