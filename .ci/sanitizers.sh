#!/usr/bin/env bash
# Sanitizer runs:
#   asan - AddressSanitizer + UndefinedBehaviorSanitizer (and LeakSanitizer)
#          build of the unit and host-level tests, all of them run;
#   tsan - ThreadSanitizer build, the stress tests run.
# Usage: .ci/sanitizers.sh [asan|tsan|all]   (default all)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
what="${1:-all}"
jobs="$(nproc)"

export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_init_order=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$root/.ci/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="suppressions=$root/.ci/tsan.supp:halt_on_error=1:second_deadlock_stack=1:report_signal_unsafe=0"

if [ "$what" = asan ] || [ "$what" = all ]; then
    scripts/setup.sh build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVANE_SANITIZE=address -DZORVANE_BENCH=OFF
    (cd build-asan && xvfb-run -a -s "-screen 0 1920x1080x24" \
        ctest --output-on-failure --parallel "$jobs" --timeout 1800)
fi

if [ "$what" = tsan ] || [ "$what" = all ]; then
    scripts/setup.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVANE_SANITIZE=thread -DZORVANE_BENCH=OFF
    (cd build-tsan && xvfb-run -a -s "-screen 0 1920x1080x24" \
        ctest --output-on-failure --parallel "$jobs" --timeout 1800 -R '^Stress\.')
fi
