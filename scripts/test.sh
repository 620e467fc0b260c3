#!/usr/bin/env bash
# Sets everything up and runs the whole test suite, built with
# AddressSanitizer and UndefinedBehaviorSanitizer; then builds the fuzz
# targets as libFuzzer programs with clang and runs each over its committed
# inputs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build-test -DCT_SANITIZE=ON
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir build-test --no-tests=error --output-on-failure --parallel "$(nproc)" "$@"
bash scripts/fuzz.sh
