#!/usr/bin/env bash
# Installs the Debian packages ZORVANE needs, then configures and builds it.
# Usage: scripts/setup.sh [build-dir] [extra cmake arguments...]
# ZORVANE_JOBS sets the number of compile jobs; ZORVANE_TARGETS (space-separated)
# builds only those targets instead of all.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake ninja-build pkg-config ccache
    juce-modules-source
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev
    libxinerama-dev libxcursor-dev libxext-dev libgl-dev libgtest-dev
    xvfb xauth libxtst6 xdotool x11-utils
    lilv-utils ffmpeg
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_dir="${1:-build}"
shift || true

# As many compile jobs as cores, but no more than memory allows: JUCE's module
# units are large, and sanitizer builds of them need about twice the memory.
mem_per_job_mb=1500
case " $* " in *ZORVANE_SANITIZE=address*|*ZORVANE_SANITIZE=thread*) mem_per_job_mb=3000 ;; esac
avail_mb=$(awk '/MemAvailable/ { print int($2 / 1024) }' /proc/meminfo 2>/dev/null || echo 8000)
jobs=$(( avail_mb / mem_per_job_mb ))
[ "$jobs" -ge 1 ] || jobs=1
[ "$jobs" -le "$(nproc)" ] || jobs=$(nproc)
jobs="${ZORVANE_JOBS:-$jobs}"

targets=()
for t in ${ZORVANE_TARGETS:-}; do targets+=(--target "$t"); done

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$build_dir" --parallel "$jobs" "${targets[@]}"
