#!/usr/bin/env bash
# Installs what is needed, builds ZORVANE with its tests and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
cd build
# Editor and host-level tests need a display: give them a virtual one.
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --parallel "$(nproc)" --timeout 1200
