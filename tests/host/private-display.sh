#!/usr/bin/env bash
# Runs a command on a virtual display of its own, so tests that move the X
# pointer see no other test's windows. The server picks a free display number.
set -u
fdfile=$(mktemp)
trap 'rm -f "$fdfile"' EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fdfile" 2>/dev/null &
server=$!
for _ in $(seq 1 200); do
    [ -s "$fdfile" ] && break
    kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start"; exit 1; }
    sleep 0.05
done
display=$(head -n 1 "$fdfile")
[ -n "$display" ] || { echo "Xvfb gave no display number"; kill "$server"; exit 1; }

DISPLAY=":$display" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
