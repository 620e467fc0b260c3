#!/usr/bin/env bash
# Sets everything up, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build -DCT_BUILD_TESTS=OFF -DCT_BUILD_BENCH=OFF

# Qt's window system needs an X or Wayland display unless a platform that
# draws nowhere (offscreen, vnc...) is chosen. Without one the program would
# stop with Qt's advice to reinstall it, which helps no one.
platform=${QT_QPA_PLATFORM:-}
case "${platform%%:*}" in
  offscreen | minimal | minimalegl | vnc | eglfs | linuxfb | vkkhrdisplay) ;;
  *)
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      given=""
      [ "$#" -eq 0 ] || given=$(printf ' %q' "$@")
      {
        echo "No display was found: neither DISPLAY nor WAYLAND_DISPLAY is set."
        echo "The program is built; start it through a virtual display:"
        echo
        echo "    xvfb-run -a ./build/corvane-tovrin$given"
      } >&2
      exit 1
    fi
    ;;
esac
exec ./build/corvane-tovrin "$@"
