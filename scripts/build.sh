#!/usr/bin/env bash
# Configures and builds into the folder given as $1 (default: build), passing
# any further arguments to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
# Paths below the source folder are hashed relative to it, so a fresh clone
# in another folder still finds its objects in the compiler cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
dir=${1:-build}
shift || true
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$dir" --parallel "$(nproc)"
