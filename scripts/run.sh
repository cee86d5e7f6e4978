#!/usr/bin/env bash
# Installs what is needed, builds ZORVANE and starts the standalone program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
exec build/ZORVANE_artefacts/Release/Standalone/ZORVANE "$@"
