#!/usr/bin/env bash
# Runs every end-to-end scenario N times (default 10) while two busy loops
# load the CPUs, as other work does on a developer's machine, and reports how
# often each scenario passed. Exits non-zero unless every scenario passed
# every time. Usage: scripts/test-e2e-stress.sh [N] [ctest arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVELIN_BUILD_DIR:-$root/build}
rounds=${1:-10}
shift || true
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [N] [ctest arguments...]" >&2; exit 2; }

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DBUILD_TESTING=ON

logs=$build/e2e-stress
rm -rf "$logs" "$build/e2e-failures"
mkdir -p "$logs"

hogs=()
stop_hogs() {
    ((${#hogs[@]})) && kill "${hogs[@]}" 2>/dev/null || true
}
trap stop_hogs EXIT
for _ in 1 2; do
    (while :; do :; done) &
    hogs+=($!)
done

cd "$build"
for ((round = 1; round <= rounds; round++)); do
    echo "round $round of $rounds"
    ctest -L e2e -j2 --output-on-failure "$@" > "$logs/round-$round.log" 2>&1 || true
    grep -E 'Test +#[0-9]+: ' "$logs/round-$round.log" | sed -E 's/^ *[0-9]+\/[0-9]+ +//' || true
done
stop_hogs

# ctest prints "Test #7: e2e.start ......   Passed   21.30 sec" per test and round.
summary=$(cat "$logs"/round-*.log | grep -E 'Test +#[0-9]+: ' | awk '
    {
        for (i = 1; i <= NF; i++) if ($i ~ /^e2e\./) name = $i
        runs[name]++
        if ($0 ~ / Passed /) passed[name]++
    }
    END { for (name in runs) printf "%-32s %d of %d\n", name, passed[name], runs[name] }' | sort)
echo
echo "passes per scenario over $rounds rounds (logs and failure artifacts in $logs and $build/e2e-failures):"
echo "$summary"
[[ -n $summary ]] && ! awk '$2 != $4 { bad = 1 } END { exit !bad }' <<< "$summary"
