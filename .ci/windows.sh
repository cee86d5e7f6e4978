#!/usr/bin/env bash
# CI's Windows step, after the Linux build and tests: cross-builds the Windows
# x64 deliverables and test rig (scripts/build-windows.sh installs mingw-w64,
# Wine and the rest with apt-get when missing), runs the rig's tests under Wine
# and compares the cost of the Windows build's audio path with the Linux one.
# Any failure ends the step non-zero with the tool's own message.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
jobs="${ZORVANE_JOBS:-$(nproc)}"

[ -d build ] || { echo "windows.sh: the Linux build (build/) is missing: run scripts/test.sh first"; exit 1; }
# The Linux half of the saved-state exchange.
cmake --build build --parallel "$jobs" --target zorvane_state_exchange zorvane_bench

bash scripts/build-windows.sh
echo "== windows build: $(( SECONDS - start )) s"

tests_start=$SECONDS
ctest --test-dir build-windows --output-on-failure --parallel "$jobs" --timeout 1200
echo "== windows tests: $(( SECONDS - tests_start )) s"

bench_start=$SECONDS
bash bench/compare-windows.sh
echo "== windows benchmark: $(( SECONDS - bench_start )) s"
echo "== windows step: $(( SECONDS - start )) s"
