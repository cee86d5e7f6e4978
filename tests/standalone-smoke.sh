#!/usr/bin/env bash
# Starts the standalone program on a display, checks that its ZORVANE window
# opens at the first-opening size with the plug-in's own editor inside (which
# writes size.txt), that the program is still alive after a few seconds, then
# closes it. Settings go to a temporary HOME.
set -u
program="$1"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

for tool in xdotool xwininfo; do
    command -v "$tool" > /dev/null || { echo "$tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

HOME="$home" "$program" > "$home/out.log" 2>&1 &
pid=$!

fail() { echo "$1"; cat "$home/out.log"; kill -KILL "$pid" 2>/dev/null; exit 1; }

window=""
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || fail "standalone program exited early"
    window=$(xdotool search --onlyvisible --pid "$pid" --name '^ZORVANE$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "no visible window named ZORVANE appeared"

# The window holds the 1224 x 765 editor plus the wrapper's title and notice bars.
width=$(xwininfo -id "$window" | awk '/Width:/ { print $2 }')
height=$(xwininfo -id "$window" | awk '/Height:/ { print $2 }')
[ "$width" -ge 1224 ] && [ "$width" -lt 1300 ] && [ "$height" -ge 765 ] && [ "$height" -lt 900 ] \
    || fail "ZORVANE window is ${width}x${height}, not the size of a 1224 x 765 editor"

size_file="$home/Documents/NORVIK/ZORVANE/size.txt"
for _ in $(seq 1 30); do
    [ -f "$size_file" ] && break
    sleep 0.1
done
[ "$(cat "$size_file" 2>/dev/null)" = "0.850" ] || fail "the editor did not write size.txt 0.850"

sleep 3
kill -0 "$pid" 2>/dev/null || fail "standalone program exited early"
kill -TERM "$pid"
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && { echo "standalone program did not quit on SIGTERM"; kill -KILL "$pid"; exit 1; }
echo "standalone program opened its ${width}x${height} ZORVANE window, ran and quit"
exit 0
