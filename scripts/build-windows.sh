#!/usr/bin/env bash
# Cross-builds the Windows x64 deliverables (ZORVANE.vst3 and ZORVANE.exe) with
# Debian's mingw-w64, and the test rig that runs under Wine, into build-windows/.
# Installs the Debian packages it needs with apt-get, as scripts/setup.sh does.
# Usage: scripts/build-windows.sh [extra cmake arguments...]
# ZORVANE_JOBS sets the number of compile jobs; ZORVANE_TARGETS (space-separated)
# builds only those targets.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build_dir="$root/build-windows"

packages=(
    cmake ninja-build ccache dpkg-dev xz-utils juce-modules-source
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev libz-mingw-w64-dev
    googletest wine wine64 xvfb xauth x11-utils imagemagick
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

mem_per_job_mb=1500
avail_mb=$(awk '/MemAvailable/ { print int($2 / 1024) }' /proc/meminfo 2>/dev/null || echo 8000)
jobs=$(( avail_mb / mem_per_job_mb ))
[ "$jobs" -ge 1 ] || jobs=1
[ "$jobs" -le "$(nproc)" ] || jobs=$(nproc)
jobs="${ZORVANE_JOBS:-$jobs}"

toolchain="$root/cmake/mingw-w64-x86_64.cmake"
deps="$build_dir/deps"
prefix="$deps/prefix"

# Debian's JUCE draws PNG and JPEG images with the system's libpng and libjpeg,
# and Debian ships no MinGW build of either: their Debian sources are taken
# through apt (a private source list, leaving the machine's own untouched) and
# cross-built as static libraries into a prefix inside the build tree.
# Runs a step with its output in a log, shown whole when the step fails.
logged() {
    local log=$1; shift
    "$@" > "$log" 2>&1 || { cat "$log"; echo "build-windows.sh: failed: $*" >&2; exit 1; }
}
if [ ! -f "$prefix/.complete" ]; then
    rm -rf "$deps"
    mkdir -p "$deps/apt/lists/partial" "$deps/src"
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $codename main" \
        > "$deps/apt/sources.list"
    apt_opts=(-o "Dir::Etc::SourceList=$deps/apt/sources.list" -o "Dir::Etc::SourceParts=$deps/apt/none"
              -o "Dir::State::Lists=$deps/apt/lists" -o "Dir::Cache=$deps/apt/cache" -o "APT::Sandbox::User=root")
    mkdir -p "$deps/apt/cache/archives/partial"
    logged "$deps/apt.log" apt-get "${apt_opts[@]}" update
    (cd "$deps/src" && logged "$deps/apt.log" apt-get "${apt_opts[@]}" source libpng1.6 libjpeg-turbo)

    png_src=$(find "$deps/src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)
    jpeg_src=$(find "$deps/src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)
    [ -n "$png_src" ] && [ -n "$jpeg_src" ] || { echo "libpng or libjpeg-turbo sources missing in $deps/src"; exit 1; }

    common=(-G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_TOOLCHAIN_FILE=$toolchain"
            "-DCMAKE_INSTALL_PREFIX=$prefix" -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_POSITION_INDEPENDENT_CODE=ON)
    logged "$deps/jpeg.log" cmake -S "$jpeg_src" -B "$deps/jpeg-build" "${common[@]}" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
    logged "$deps/jpeg.log" cmake --build "$deps/jpeg-build" --parallel "$jobs" --target install
    # JUCE's JPEG reader asks for the library's internal declarations too, as
    # Debian's libjpeg-dev installs them.
    cp "$jpeg_src/jpegint.h" "$prefix/include/"
    # JUCE includes jpeglib.h inside a namespace of its own and, built with
    # MinGW, expects "boolean" declared there; the library's Windows jconfig.h
    # leaves it out when the Windows headers came first. It is the same type
    # (unsigned char) either way, so the guard is dropped.
    sed -i 's|^#ifndef __RPCNDR_H__ .*|#if 1|' "$prefix/include/jconfig.h"
    grep -q '^#if 1' "$prefix/include/jconfig.h" || { echo "jconfig.h: boolean guard not found"; exit 1; }
    logged "$deps/png.log" cmake -S "$png_src" -B "$deps/png-build" "${common[@]}" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
    logged "$deps/png.log" cmake --build "$deps/png-build" --parallel "$jobs" --target install
    touch "$prefix/.complete"
fi

targets=()
for t in ${ZORVANE_TARGETS:-}; do targets+=(--target "$t"); done

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_TOOLCHAIN_FILE=$toolchain" "-DZORVANE_WINDOWS_PREFIX=$prefix" "$@"
cmake --build "$build_dir" --parallel "$jobs" "${targets[@]}"
