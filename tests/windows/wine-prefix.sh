# shellcheck shell=bash
# Sourced by the Wine test scripts: a fresh Wine prefix and HOME inside a new
# temporary folder ($tmp), made ready before the program under test starts.
wine="${ZORVANE_WINE:-/usr/lib/wine/wine64}"
[ -x "$wine" ] || { echo "Wine loader $wine not found (install wine64)"; exit 1; }
wineserver="$(dirname "$wine")/wineserver"

tmp=$(mktemp -d)
export HOME="$tmp/home" WINEPREFIX="$tmp/prefix" WINEARCH=win64 WINEDEBUG=-all
# No debugger (a crash must fail), no Mono or Gecko installers on the first start.
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"
mkdir -p "$HOME"

# Stops this prefix's Wine server and waits until it is gone before the folder
# goes: a later prefix may get the same inode, and Wine finds its server by it.
stop_wine() {
    "$wineserver" -k 2>/dev/null
    "$wineserver" -w 2>/dev/null
    rm -rf "$tmp"
}

# The prefix's first start (a few seconds), tried again should it fail.
make_prefix() {
    local _
    for _ in 1 2 3; do
        "$wine" cmd /c exit > "$tmp/prefix.log" 2>&1 && return 0
        "$wineserver" -k 2>/dev/null
        "$wineserver" -w 2>/dev/null
        rm -rf "$WINEPREFIX"
        sleep 1
    done
    cat "$tmp/prefix.log"
    echo "Wine could not make a prefix in $WINEPREFIX"
    return 1
}
