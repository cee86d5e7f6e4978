#!/usr/bin/env bash
# The Debian package in CI: builds zorvane_<version>_amd64.deb from the build
# tree the tests used, checks its layout, runs lintian (errors fail, warnings
# are listed), installs it, finds the LV2 plug-in with lv2ls under /usr/lib/lv2,
# starts the installed standalone program on a virtual display, removes the
# package and checks that nothing of it is left. Needs root (CI runs as root).
# Usage: .ci/package.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
build="${1:-build}"
start=$SECONDS
step() { echo "== package: $1 ($(( SECONDS - start )) s)"; }

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
need=()
for p in lintian lilv-utils dpkg-dev xvfb xdotool x11-utils; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

version=$(sed -n 's/^project(ZORVANE VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb="$build/zorvane_${version}_amd64.deb"
rm -f "$deb"
cmake --build "$build" --target package
[ -f "$deb" ] || { echo "no $deb"; exit 1; }
step "built $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB)"

# Layout.
listing=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||')
expected=(
    /usr/bin/zorvane
    /usr/lib/vst3/ZORVANE.vst3/Contents/x86_64-linux/ZORVANE.so
    /usr/lib/lv2/ZORVANE.lv2/manifest.ttl
    /usr/lib/lv2/ZORVANE.lv2/dsp.ttl
    /usr/lib/lv2/ZORVANE.lv2/ui.ttl
    /usr/lib/lv2/ZORVANE.lv2/libZORVANE.so
    /usr/share/applications/zorvane.desktop
    /usr/share/icons/hicolor/256x256/apps/zorvane.png
    /usr/share/doc/zorvane/copyright
    /usr/share/doc/zorvane/changelog.gz
    /usr/share/man/man1/zorvane.1.gz
)
for path in "${expected[@]}"; do
    grep -qx "$path" <<< "$listing" || { echo "the package lacks $path"; dpkg-deb -c "$deb"; exit 1; }
done
outside=$(grep -v -E '^(/usr|/usr/bin(/.*)?|/usr/lib|/usr/lib/(vst3|lv2)(/.*)?|/usr/share|/usr/share/(applications|icons|doc|man)(/.*)?)$' <<< "$listing" || true)
[ -z "$outside" ] || { echo "unexpected paths in the package:"; echo "$outside"; exit 1; }
dpkg-deb -f "$deb" Depends | grep -q "libc6" || { echo "Depends holds no computed library dependencies"; exit 1; }
echo "layout ok; Depends: $(dpkg-deb -f "$deb" Depends)"
step "layout"

# lintian: no errors; warnings and notes are printed.
lintian_out=$(lintian --info --display-info "$deb" 2>&1 | grep -v "running with root privileges" || true)
echo "lintian:"; grep -E '^[EWIP]:' <<< "$lintian_out" || echo "  (no tags)"
if grep -q '^E:' <<< "$lintian_out"; then echo "lintian reports errors"; exit 1; fi
step "lintian"

# Install, use, remove.
if dpkg-query -W -f='${Status}' zorvane 2>/dev/null | grep -q "ok installed"; then $sudo dpkg -r zorvane; fi
existed_before=()
while read -r path; do
    [ -n "$path" ] && [ -e "$path" ] && existed_before+=("$path")
done <<< "$listing"

removed=0
remove() { [ "$removed" -eq 1 ] || { $sudo dpkg -r zorvane > /dev/null || true; removed=1; }; }
trap remove EXIT

$sudo dpkg -i "$deb"
step "installed"

env -u LV2_PATH lv2ls | grep -qx "https://pelro.audio/plugins/zorvane" || { echo "lv2ls does not find the installed plug-in"; env -u LV2_PATH lv2ls; exit 1; }
bash tests/lv2/lv2-tools-check.sh --installed "https://pelro.audio/plugins/zorvane" | tail -1
command -v zorvane > /dev/null || { echo "zorvane is not on the PATH"; exit 1; }
xvfb-run -a -s "-screen 0 1920x1080x24" bash tests/standalone-smoke.sh "$(command -v zorvane)"
step "installed package works"

$sudo dpkg -r zorvane
removed=1
status=$(dpkg-query -W -f='${Status}' zorvane 2>/dev/null || true)
case "$status" in *"ok installed"*) echo "zorvane still installed: $status"; exit 1 ;; esac
left=()
while read -r path; do
    [ -n "$path" ] || continue
    keep=0
    for before in "${existed_before[@]}"; do [ "$before" = "$path" ] && keep=1 && break; done
    [ "$keep" -eq 0 ] && [ -e "$path" ] && left+=("$path")
done <<< "$listing"
[ ${#left[@]} -eq 0 ] || { echo "left behind after dpkg -r:"; printf '  %s\n' "${left[@]}"; exit 1; }
step "removed, nothing left behind"
echo "package checks passed in $(( SECONDS - start )) s"
