#!/usr/bin/env bash
# ZORVANE.exe under Wine, in a fresh prefix on a display of its own: its window
# named ZORVANE appears at the size of the 1224 x 765 editor (plus the
# program's title and notice bars), the editor writes size.txt into the Windows
# user's Documents folder, the program keeps running, and when the window is
# closed the program ends by itself with exit status 0.
# Usage: standalone-wine.sh ZORVANE.exe CloseWindow.exe
set -u
program="$1"
closer="$2"
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${ZORVANE_WINE_ON_DISPLAY:-}" ]; then
    ZORVANE_WINE_ON_DISPLAY=1 exec bash "$here/../host/private-display.sh" bash "$0" "$@"
fi

. "$here/wine-prefix.sh"
cleanup() {
    [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null
    stop_wine
}
trap cleanup EXIT
fail() { echo "$1"; cat "$tmp/out.log" 2>/dev/null; exit 1; }

# The prefix made first, so that the program's own start is what is waited for below.
make_prefix || exit 1

"$wine" "$program" > "$tmp/out.log" 2>&1 &
pid=$!

info=""
for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || fail "ZORVANE.exe exited early"
    info=$("$wine" "$closer" ZORVANE 2>/dev/null | tr -d '\r')
    [ -n "$info" ] && break
    sleep 0.1
done
[ -n "$info" ] || fail "no visible window named ZORVANE appeared"
echo "$info"

read -r width height <<< "$(echo "$info" | awk '{ print $6, $8 }')"
[ "$width" -ge 1224 ] && [ "$width" -lt 1300 ] && [ "$height" -ge 765 ] && [ "$height" -lt 900 ] \
    || fail "ZORVANE's client area is ${width}x${height}, not the size of a 1224 x 765 editor"

size_file=$(find -L "$WINEPREFIX/drive_c/users" -path '*/Documents/NORVIK/ZORVANE/size.txt' 2>/dev/null | head -n 1)
for _ in $(seq 1 50); do
    [ -n "$size_file" ] && break
    sleep 0.1
    size_file=$(find -L "$WINEPREFIX/drive_c/users" -path '*/Documents/NORVIK/ZORVANE/size.txt' 2>/dev/null | head -n 1)
done
[ -n "$size_file" ] && [ "$(cat "$size_file")" = "0.850" ] || fail "the editor did not write Documents\\NORVIK\\ZORVANE\\size.txt 0.850"

sleep 2
kill -0 "$pid" 2>/dev/null || fail "ZORVANE.exe exited early"
"$wine" "$closer" ZORVANE --close > /dev/null 2>&1 || fail "the ZORVANE window could not be asked to close"
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "ZORVANE.exe did not end when its window was closed"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "ZORVANE.exe ended with status $status"
echo "ZORVANE.exe opened its ${width}x${height} window, ran, and ended with status 0 when closed"
exit 0
