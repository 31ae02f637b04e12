#!/usr/bin/env bash
# Compares Tarvelin's start-up with a separate bare Qt program that shows one
# maximized QMainWindow with a menu bar, in interleaved pairs.
# Usage: bench/startup.sh [BUILD_DIR] [PAIRS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
pairs=${2:-21}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
cmake -S "$root" -B "$build" -DTARVELIN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target bench_startup bench_startup_bare >/dev/null
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_CONFIG_HOME=$(mktemp -d)
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT

launch() {
    python3 - "$1" <<'PY'
import subprocess, sys, time
start = time.monotonic_ns()
print(subprocess.run([sys.argv[1], str(start)], capture_output=True, text=True).stdout.strip())
PY
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

# One launch of each first, so neither pays for a cold page cache.
launch "$build/bench/bench_startup_bare" >/dev/null
launch "$build/bench/bench_startup" >/dev/null
: >"$XDG_CONFIG_HOME/bare" >"$XDG_CONFIG_HOME/tarvelin"
for _ in $(seq "$pairs"); do
    launch "$build/bench/bench_startup_bare" >>"$XDG_CONFIG_HOME/bare"
    launch "$build/bench/bench_startup" >>"$XDG_CONFIG_HOME/tarvelin"
done
bare=$(median <"$XDG_CONFIG_HOME/bare")
tarvelin=$(median <"$XDG_CONFIG_HOME/tarvelin")
echo "bare QMainWindow (separate program): ${bare} ms (median of $pairs)"
echo "Tarvelin:                            ${tarvelin} ms (median of $pairs)"
awk -v a="$tarvelin" -v b="$bare" 'BEGIN { printf "ratio: %.2f (goal: at most 1.5)\n", a / b }'
