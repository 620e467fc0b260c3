#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/fuzz_<Name>.cpp) as libFuzzer programs with
# clang, in a build folder of their own and only them, and runs each once
# over its committed corpus and regression inputs. With -max_total_time=<s>
# (or any other libFuzzer option) as arguments, each target fuzzes for real
# instead, starting from a copy of its corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCT_FUZZ=ON -DCT_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz --target ct_fuzz --parallel "$(nproc)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for source in fuzz/fuzz_*.cpp; do
  name=$(basename "$source" .cpp)
  name=${name#fuzz_}
  # The one suppressed leak lies under a frame inside libzip, which only the
  # full unwinder sees; it unwinds every allocation at many times the cost
  # (a target of many allocations runs a tenth as fast). Only the targets
  # that call into libzip pay for it; reports of faults unwind in full in any
  # case.
  unwind=
  if nm -D --undefined-only "build-fuzz/fuzz_$name" | grep -q ' zip_'; then
    unwind=:fast_unwind_on_malloc=0
  fi
  export LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp$unwind
  if [ "$#" -eq 0 ]; then
    # Files, not folders: libFuzzer then only runs them and writes nothing.
    mapfile -t inputs < <(find "fuzz/corpus/$name" "fuzz/regressions/$name" -type f ! -name '.*' 2>/dev/null | sort)
    echo "fuzz_$name: ${#inputs[@]} inputs"
    if [ "${#inputs[@]}" -eq 0 ]; then
      echo "fuzz/corpus/$name holds no inputs" >&2
      exit 1
    fi
    "build-fuzz/fuzz_$name" "${inputs[@]}" 2>/dev/null || "build-fuzz/fuzz_$name" "${inputs[@]}"
  else
    work=build-fuzz/corpus/$name
    mkdir -p "$work" "build-fuzz/crashes/$name"
    # Hand-written inputs lie in folders below the corpus: copied flat.
    find "fuzz/corpus/$name" -type f ! -name '.*' -exec cp -n {} "$work"/ \; 2>/dev/null || true
    "build-fuzz/fuzz_$name" "$@" -artifact_prefix="build-fuzz/crashes/$name/" "$work"
  fi
done
