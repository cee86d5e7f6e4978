#!/usr/bin/env bash
# Starts the standalone program on a display, lets it run for a few seconds and
# checks that it is still alive, then closes it. Settings go to a temporary HOME.
set -u
program="$1"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

HOME="$home" "$program" > "$home/out.log" 2>&1 &
pid=$!
sleep 4
if ! kill -0 "$pid" 2>/dev/null; then
    echo "standalone program exited early"; cat "$home/out.log"; exit 1
fi
kill -TERM "$pid"
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && { echo "standalone program did not quit on SIGTERM"; kill -KILL "$pid"; exit 1; }
echo "standalone program ran and quit"
exit 0
