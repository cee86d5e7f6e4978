#!/bin/sh
# Builds and runs the benchmark. Installs the peer plug-ins (Debian's
# lsp-plugins-lv2) when they are missing and apt-get is usable; without them
# the benchmark still runs and says so. Extra arguments go to the program
# (--quick, --repeats N, --seconds S, --no-vst3, --no-peer).
set -e
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZORVANE_BENCH_BUILD:-$here/build}"

if [ ! -d /usr/lib/lv2/lsp-plugins.lv2 ] && command -v apt-get > /dev/null 2>&1; then
    if [ "$(id -u)" = 0 ]; then
        apt-get update -qq && apt-get install -y -qq lsp-plugins-lv2 || echo "peer install failed; continuing without it"
    elif command -v sudo > /dev/null 2>&1; then
        sudo apt-get update -qq && sudo apt-get install -y -qq lsp-plugins-lv2 || echo "peer install failed; continuing without it"
    fi
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" --target zorvane_bench ZORVANE_VST3 -j"$(nproc)"
exec "$build/bench/zorvane_bench_artefacts/Release/zorvane_bench" "$@"
