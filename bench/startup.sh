#!/usr/bin/env bash
# Compares the start-up of the real Tarvelin executable (its own main(), the
# single-instance check included) with a separate bare Qt program that shows
# one maximized QMainWindow with a menu bar, in interleaved pairs: time to the
# first idle moment after the main window painted, the processor time used
# until then, and resident memory then.
# Usage: bench/startup.sh [--display] [BUILD_DIR] [PAIRS]
#   --display  on a display of its own: Xvfb under openbox, as a user's
#              machine without a graphics driver; otherwise offscreen unless
#              QT_QPA_PLATFORM says otherwise.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
display=0
if [ "${1:-}" = --display ]; then
    display=1
    shift
fi
build=${1:-$root/build-bench}
pairs=${2:-21}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
cmake -S "$root" -B "$build" -DTARVELIN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target tarvelin bench_startup_bare readyclock >/dev/null

work=$(mktemp -d)
children=()
cleanup() {
    for pid in "${children[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_PLUGIN_PATH=$build/bench/plugins QT_QPA_GENERIC_PLUGINS=readyclock
if [ "$display" = 1 ]; then
    Xvfb -displayfd 1 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp >"$work/display" 2>/dev/null &
    children+=($!)
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=:$(head -1 "$work/display") QT_QPA_PLATFORM=xcb
    openbox --sm-disable 2>/dev/null &
    children+=($!)
    for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
else
    export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
fi

launch() {
    python3 - "$@" <<'PY'
import os, subprocess, sys, time
os.environ["TARVELIN_LAUNCH_NS"] = str(time.monotonic_ns())
print(subprocess.run(sys.argv[1:], capture_output=True, text=True).stdout.strip())
PY
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

bare=$build/bench/bench_startup_bare
tarvelin=$build/tarvelin
# One launch of each first, so neither pays for a cold page cache.
launch "$bare" >/dev/null
launch "$tarvelin" >/dev/null
: >"$work/bare" >"$work/tarvelin"
for _ in $(seq "$pairs"); do
    launch "$bare" >>"$work/bare"
    launch "$tarvelin" >>"$work/tarvelin"
done
bare_ms=$(cut -d' ' -f1 "$work/bare" | median)
tarvelin_ms=$(cut -d' ' -f1 "$work/tarvelin" | median)
bare_kb=$(cut -d' ' -f2 "$work/bare" | median)
tarvelin_kb=$(cut -d' ' -f2 "$work/tarvelin" | median)
bare_cpu=$(cut -d' ' -f3 "$work/bare" | median)
tarvelin_cpu=$(cut -d' ' -f3 "$work/tarvelin" | median)
echo "platform: $QT_QPA_PLATFORM; medians of $pairs interleaved pairs"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "bare QMainWindow (separate program): ${bare_ms} ms, ${bare_cpu} ms of CPU, ${bare_kb} kB resident"
echo "Tarvelin (its own main()):           ${tarvelin_ms} ms, ${tarvelin_cpu} ms of CPU, ${tarvelin_kb} kB resident"
awk -v a="$tarvelin_ms" -v b="$bare_ms" 'BEGIN { printf "start-up ratio: %.2f (goal: at most 1.3)\n", a / b }'
awk -v a="$tarvelin_cpu" -v b="$bare_cpu" 'BEGIN { printf "CPU ratio:      %.2f\n", a / b }'
awk -v a="$tarvelin_kb" -v b="$bare_kb" 'BEGIN { printf "memory ratio:   %.2f (goal: at most 1.5)\n", a / b }'
