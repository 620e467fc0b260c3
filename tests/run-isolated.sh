#!/usr/bin/env bash
# Runs one test program in a fresh home of its own, removed afterwards.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/ct-test.XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/home" "$root/config" "$root/data" "$root/runtime" "$root/tmp"
chmod 700 "$root/runtime"
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
  XDG_RUNTIME_DIR="$root/runtime" TMPDIR="$root/tmp"
unset http_proxy https_proxy all_proxy HTTP_PROXY HTTPS_PROXY ALL_PROXY no_proxy NO_PROXY
export TZ="${CT_TEST_TZ:-Europe/Berlin}"
"$@"
