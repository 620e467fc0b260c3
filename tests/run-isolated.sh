#!/usr/bin/env bash
# Runs one test program in a fresh home of its own, removed afterwards.
#
# Tests run in a fixed time zone (CT_TEST_TZ, Berlin by default), so their
# dates and daylight-saving changes are the same on every machine. A
# benchmark (a program named bench_*) runs twice: first with TZ unset, as on
# a desktop, where the C library finds the zone in /etc/localtime, and then
# once with TZ set; it passes when both runs do.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/ct-test.XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/home" "$root/config" "$root/data" "$root/runtime" "$root/tmp"
chmod 700 "$root/runtime"
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
  XDG_RUNTIME_DIR="$root/runtime" TMPDIR="$root/tmp"
unset http_proxy https_proxy all_proxy HTTP_PROXY HTTPS_PROXY ALL_PROXY no_proxy NO_PROXY
zone="${CT_TEST_TZ:-Europe/Berlin}"
case "$(basename "$1")" in
bench_*)
  echo "== $(basename "$1") with TZ unset"
  (unset TZ; "$@") || exit $?
  echo "== $(basename "$1") with TZ=$zone"
  TZ="$zone" "$@"
  ;;
*)
  export TZ="$zone"
  "$@"
  ;;
esac
