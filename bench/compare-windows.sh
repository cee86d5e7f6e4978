#!/usr/bin/env bash
# Cost of the Windows build's audio path against the Linux build's, in one run:
# the same benchmark loop (bench/Benchmark.cpp) built for Linux (build/) and
# cross-built for Windows (build-windows/, run under Wine), both at 2X, 48 and
# 96 kHz, noise, preset 0, in-process and through each platform's ZORVANE.vst3,
# on one core, runs of the two alternating. Prints the cost of each and their
# ratio; fails when the Windows build costs more than 1.5 times the Linux one
# in-process or hosted at 48 kHz, or when either counts an allocation inside
# processBlock.
# Usage: bench/compare-windows.sh [--rounds N] [--seconds S]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=3
seconds=5
while [ $# -gt 0 ]; do
    case "$1" in
        --rounds) rounds="$2"; shift 2 ;;
        --seconds) seconds="$2"; shift 2 ;;
        *) echo "usage: bench/compare-windows.sh [--rounds N] [--seconds S]"; exit 2 ;;
    esac
done

linux=build/bench/zorvane_bench_artefacts/Release/zorvane_bench
windows=build-windows/tests/windows/zorvane_win_bench_artefacts/Release/zorvane_win_bench.exe
for f in "$linux" "$windows"; do
    [ -f "$f" ] || { echo "compare-windows.sh: $f is missing (build with scripts/setup.sh and scripts/build-windows.sh)"; exit 1; }
done
wine="${ZORVANE_WINE:-/usr/lib/wine/wine64}"
core=$(( $(nproc) - 1 ))
args=(--quick --os 1 --no-peer --repeats 4 --seconds "$seconds")

tmp=$(mktemp -d)
export WINEPREFIX="$tmp/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"
cleanup() { "$(dirname "$wine")/wineserver" -k 2>/dev/null || true; "$(dirname "$wine")/wineserver" -w 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT
mkdir -p "$tmp/home"

for round in $(seq 1 "$rounds"); do
    bash tests/host/private-display.sh taskset -c "$core" "$linux" "${args[@]}" > "$tmp/linux-$round.txt" 2>&1 \
        || { cat "$tmp/linux-$round.txt"; echo "compare-windows.sh: the Linux benchmark failed"; exit 1; }
    HOME="$tmp/home" bash tests/host/private-display.sh taskset -c "$core" "$wine" "$windows" "${args[@]}" \
        > "$tmp/windows-$round.txt" 2>&1 \
        || { cat "$tmp/windows-$round.txt"; echo "compare-windows.sh: the Windows benchmark failed under Wine"; exit 1; }
    # Each round's display is gone afterwards: so is the Wine server that used it.
    "$(dirname "$wine")/wineserver" -k 2>/dev/null || true
    "$(dirname "$wine")/wineserver" -w 2>/dev/null || true
done

# Median over the rounds of each run's median "core" percentage for a row.
cost() {
    local platform=$1 subject=$2 rate=$3
    for round in $(seq 1 "$rounds"); do
        tr -d '\r' < "$tmp/$platform-$round.txt" \
            | awk -v s="$subject" -v r="$rate" '$1 == s && $3 == r && $6 == "2X" { for (i = 1; i <= NF; ++i) if ($i == "core") { print $(i + 1); exit } }'
    done | sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "none"; else print v[int((NR + 1) / 2)] }'
}

status=0
for f in "$tmp"/linux-*.txt "$tmp"/windows-*.txt; do
    line=$(tr -d '\r' < "$f" | grep "^Allocations inside ZORVANE's processBlock" || true)
    case "$line" in
        *": 0 (as required)") ;;
        *) echo "$(basename "$f"): ${line:-no allocation count printed}"; status=1 ;;
    esac
done

echo "cost of one core (%), 2X, noise, preset 0, 512-sample blocks; median of $rounds rounds of 4 repeats of ${seconds} s:"
printf '%-8s %-6s %10s %10s %8s\n' subject rate linux windows ratio
for subject in process vst3; do
    for rate in 48000 96000; do
        l=$(cost linux "$subject" "$rate")
        w=$(cost windows "$subject" "$rate")
        if [ "$l" = none ] || [ "$w" = none ]; then
            echo "$subject $rate Hz: no result (linux $l, windows $w)"; status=1; continue
        fi
        ratio=$(awk -v a="$w" -v b="$l" 'BEGIN { printf "%.3f", a / b }')
        printf '%-8s %-6s %10s %10s %8s\n' "$subject" "$rate" "$l" "$w" "$ratio"
        if [ "$rate" = 48000 ] && awk -v x="$ratio" 'BEGIN { exit !(x > 1.5) }'; then
            echo "the Windows build's $subject cost is more than 1.5 times the Linux build's"; status=1
        fi
    done
done
echo "(Linux: CPU time of the process; Windows: MinGW's clock() under Wine, which counts elapsed time,"
echo " so the Windows figures include any preemption of the core. Windows allocations are counted in"
echo " the benchmark program, which holds the in-process processor; the hosted plug-in carries its"
echo " own C++ runtime, whose allocations that counter does not see.)"
[ "$status" -eq 0 ] && echo "allocations inside processBlock: 0 on both; Windows within 1.5 times Linux at 2X"
exit $status
