#!/usr/bin/env bash
# Sets everything up and runs the whole test suite, built with
# AddressSanitizer and UndefinedBehaviorSanitizer. The fuzz targets run in
# it too, each over its committed inputs (fuzz_replay_<Name>, with the check
# of the project a target keeps); their libFuzzer build with clang compiles
# every library a second time, so it is left to scripts/fuzz.sh, which
# fuzzing needs anyway.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build-test -DCT_SANITIZE=ON
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir build-test --no-tests=error --output-on-failure --parallel "$(nproc)" "$@"
