#!/usr/bin/env bash
# Sanitizer runs:
#   asan - AddressSanitizer + UndefinedBehaviorSanitizer (and LeakSanitizer)
#          build of the unit and host-level tests, all of them run;
#   tsan - ThreadSanitizer build, the stress tests run;
#   fuzz - clang build of the state and preset-file fuzzers (libFuzzer +
#          ASan/UBSan), each run for ZORVANE_FUZZ_SECONDS (default 60) seconds
#          from the tests/data seeds.
# Usage: .ci/sanitizers.sh [asan|tsan|fuzz|all]   (default all)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
what="${1:-all}"
jobs="$(nproc)"
# Line tables are enough for sanitizer stack traces; full debug info of JUCE's
# large module units would double the build time and memory. -O1, as the
# sanitizers advise, compiles those units in about 60 % of the time -O2 takes
# (juce_gui_basics under ASan: 220 s against 360 s), and the tests are short.
lean_debug=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG")

export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_init_order=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$root/.ci/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="suppressions=$root/.ci/tsan.supp:halt_on_error=1:second_deadlock_stack=1:report_signal_unsafe=0"

phase_start=$SECONDS
phase_done() { echo "== $1: $(( SECONDS - phase_start )) s"; phase_start=$SECONDS; }

if [ "$what" = asan ] || [ "$what" = all ]; then
    scripts/setup.sh build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo "${lean_debug[@]}" -DZORVANE_SANITIZE=address -DZORVANE_BENCH=OFF
    (cd build-asan && xvfb-run -a -s "-screen 0 1920x1080x24" \
        ctest --output-on-failure --parallel "$jobs" --timeout 1800 -E '^Lv2Editor\.')
    # Under ASan on a loaded machine the LV2 editor's first frame has been seen
    # missing from the screen now and then (a few runs in twenty; never in the
    # plain build): that one test runs on its own afterwards, up to three times.
    (cd build-asan && ctest --output-on-failure --timeout 1800 -R '^Lv2Editor\.' --repeat until-pass:3)
    phase_done "asan"
fi

if [ "$what" = tsan ] || [ "$what" = all ]; then
    # Only the unit-test executable is needed for the stress tests.
    ZORVANE_TARGETS=zorvane_tests scripts/setup.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo "${lean_debug[@]}" \
        -DZORVANE_SANITIZE=thread -DZORVANE_BENCH=OFF
    (cd build-tsan && xvfb-run -a -s "-screen 0 1920x1080x24" \
        ctest --output-on-failure --parallel "$jobs" --timeout 1800 -R '^Stress\.')
    phase_done "tsan"
fi

if [ "$what" = fuzz ] || [ "$what" = all ]; then
    if ! command -v clang++ > /dev/null 2>&1 || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a > /dev/null 2>&1; then
        sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends clang libclang-rt-dev
    fi
    CC=clang CXX=clang++ ZORVANE_TARGETS="zorvane_state_fuzzer zorvane_preset_fuzzer" scripts/setup.sh build-fuzz \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo "${lean_debug[@]}" \
        -DZORVANE_SANITIZE=address -DZORVANE_FUZZ=ON -DZORVANE_BENCH=OFF \
        -DZORVANE_FUZZ_SECONDS="${ZORVANE_FUZZ_SECONDS:-60}"
    (cd build-fuzz && ctest --output-on-failure --timeout 1800 -R '^Fuzz\.')
    phase_done "fuzz"
fi
