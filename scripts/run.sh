#!/usr/bin/env bash
# Sets everything up, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build -DCT_BUILD_TESTS=OFF -DCT_BUILD_BENCH=OFF
exec ./build/corvane-tovrin "$@"
