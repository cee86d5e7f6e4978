#!/usr/bin/env bash
# Runs a cross-built test program under Wine, as CTest's cross-compiling
# emulator: in a fresh Wine prefix and HOME inside a temporary folder, on a
# virtual display of its own. Passes only when the program exits 0 and Google
# Test's own closing line reports its tests passed, none failed or skipped: a
# crash (Wine's debugger is turned off, so it ends the program non-zero) or a
# program that never reached its end cannot pass.
set -u
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${ZORVANE_WINE_ON_DISPLAY:-}" ]; then
    ZORVANE_WINE_ON_DISPLAY=1 exec bash "$here/../host/private-display.sh" bash "$0" "$@"
fi

. "$here/wine-prefix.sh"
trap stop_wine EXIT
make_prefix || exit 1

"$wine" "$@" > "$tmp/out.log" 2>&1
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
