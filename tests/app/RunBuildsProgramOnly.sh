#!/usr/bin/env bash
# Configures the sources with the options scripts/run.sh builds with, in a
# scratch folder, and checks that the build it starts makes the program and
# no benchmark or test: the first start of a new user waits for nothing else.
set -euo pipefail
src=$1
line=$(grep -E '^bash scripts/build.sh ' "$src/scripts/run.sh")
read -r -a words <<<"$line"
# bash scripts/build.sh <folder> <CMake options...>
options=("${words[@]:3}")
out=$(mktemp -d "${TMPDIR:-/tmp}/ct-run.XXXXXX")
trap 'rm -rf "$out"' EXIT
cmake -S "$src" -B "$out" -G Ninja "${options[@]}" >/dev/null
targets=$(ninja -C "$out" -t targets all)
if ! grep -qE '(^|/)corvane-tovrin: ' <<<"$targets"; then
  echo "the build has no program"
  exit 1
fi
extra=$(grep -E '(^|/)(bench|tst)_[A-Za-z0-9_]+: ' <<<"$targets" || true)
if [ -n "$extra" ]; then
  echo "scripts/run.sh would also build:"
  echo "$extra"
  exit 1
fi
echo "scripts/run.sh builds the program only"
