#!/usr/bin/env bash
# Runs scripts/run.sh in a copy of the tree whose setup and build do nothing
# and whose program only says it started, with and without a display: without
# one the script says so and shows how to start through a virtual display
# instead of starting a program that cannot open its window.
set -euo pipefail
src=$1
tree=$(mktemp -d "${TMPDIR:-/tmp}/ct-run.XXXXXX")
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/scripts" "$tree/build"
cp "$src/scripts/run.sh" "$tree/scripts/run.sh"
printf '#!/usr/bin/env bash\n' >"$tree/scripts/install-deps.sh"
printf '#!/usr/bin/env bash\n' >"$tree/scripts/build.sh"
printf '#!/usr/bin/env bash\necho "started:$*"\n' >"$tree/build/corvane-tovrin"
chmod +x "$tree/build/corvane-tovrin"

failures=0
# One case: its name, what the program must be given or "refused", and the
# environment (the display variables are always cleared first).
check() {
  local name=$1 expected=$2
  shift 2
  local out err code=0
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" bash "$tree/scripts/run.sh" "my plan.tovrin" \
    2>"$tree/stderr") || code=$?
  err=$(cat "$tree/stderr")
  if [ "$expected" = refused ]; then
    if [ "$code" -eq 0 ] || [ -n "$out" ]; then
      echo "FAIL $name: the program was started (exit $code, output: $out)"
      failures=$((failures + 1))
    elif ! grep -q "No display was found" <<<"$err" ||
      ! grep -qF "xvfb-run -a ./build/corvane-tovrin my\\ plan.tovrin" <<<"$err"; then
      echo "FAIL $name: the message does not say how to start: $err"
      failures=$((failures + 1))
    else
      echo "PASS $name"
    fi
  elif [ "$code" -ne 0 ] || [ "$out" != "started:$expected" ]; then
    echo "FAIL $name: expected the program started with '$expected' (exit $code, output: $out, errors: $err)"
    failures=$((failures + 1))
  else
    echo "PASS $name"
  fi
}

check "no display" refused
check "X platform, no display" refused QT_QPA_PLATFORM=xcb
check "empty display" refused DISPLAY=
check "X display" "my plan.tovrin" DISPLAY=:7
check "Wayland display" "my plan.tovrin" WAYLAND_DISPLAY=wayland-0
check "offscreen" "my plan.tovrin" QT_QPA_PLATFORM=offscreen
check "offscreen with options" "my plan.tovrin" QT_QPA_PLATFORM=offscreen:size=800x600
[ "$failures" -eq 0 ]
