#!/usr/bin/env bash
# Runs a cross-built test program under Wine, as CTest's cross-compiling
# emulator: in a fresh Wine prefix and HOME inside a temporary folder, on a
# virtual display of its own. Passes only when the program exits 0 and Google
# Test's own closing line reports its tests passed, none failed or skipped: a
# crash (Wine's debugger is turned off, so it ends the program non-zero) or a
# program that never reached its end cannot pass.
set -u
here=$(cd "$(dirname "$0")" && pwd)
wine="${ZORVANE_WINE:-/usr/lib/wine/wine64}"
[ -x "$wine" ] || { echo "Wine loader $wine not found (install wine64)"; exit 1; }

tmp=$(mktemp -d)
export HOME="$tmp/home" WINEPREFIX="$tmp/prefix" WINEARCH=win64 WINEDEBUG=-all
# No debugger (a crash must fail), no Mono or Gecko installers on the first start.
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"
mkdir -p "$HOME"
cleanup() {
    "$(dirname "$wine")/wineserver" -k 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

bash "$here/../host/private-display.sh" "$wine" "$@" > "$tmp/out.log" 2>&1
status=$?
cat "$tmp/out.log"

if [ "$status" -ne 0 ]; then
    echo "wine-run.sh: $1 exited with status $status"
    exit 1
fi
if ! grep -Eq '^\[  PASSED  \] [1-9][0-9]* tests?\.' "$tmp/out.log"; then
    echo "wine-run.sh: no Google Test closing line reporting passed tests"
    exit 1
fi
if grep -Eq '^\[  (FAILED|SKIPPED) \]' "$tmp/out.log"; then
    echo "wine-run.sh: some tests failed or were skipped"
    exit 1
fi
exit 0
