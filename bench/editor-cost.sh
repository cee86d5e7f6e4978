#!/usr/bin/env bash
# Builds the editor cost benchmark and the plug-in, then runs the benchmark on a
# private Xvfb display large enough for the 150 % window (2160 x 1350). Extra
# arguments go to the program (--seconds S, --repeats N, --quick, --no-gl).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZORVANE_BENCH_BUILD:-$here/build}"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" --target zorvane_editor_bench ZORVANE_VST3 -j"${ZORVANE_JOBS:-4}"

fdfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 2400x1500x24 -nolisten tcp 3>"$fdfile" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$fdfile"' EXIT
for _ in $(seq 1 200); do
    [ -s "$fdfile" ] && break
    kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start"; exit 1; }
    sleep 0.05
done

DISPLAY=":$(head -n 1 "$fdfile")" "$build/bench/zorvane_editor_bench_artefacts/Release/zorvane_editor_bench" "$@"
