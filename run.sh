#!/usr/bin/env bash
# Installs what is missing, builds the program in release mode and opens
# the demonstration macro file in its window.
set -euo pipefail
cd "$(dirname "$0")"
source ./tools/deps.sh
dav_install_deps

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release --target ruviru -j "$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'TEXT'
There is no display to open the window on (neither DISPLAY nor
WAYLAND_DISPLAY is set). The program is built: build-release/app/ruviru.

To run it under a virtual X server and look at it through screenshots:
  tools/screenshots.sh          (PNGs of the window and its dialogs in build/screenshots/)
or start it yourself under one:
  xvfb-run -a -s "-screen 0 1280x1024x24" ./run.sh
TEXT
  exit 2
fi

exec build-release/app/ruviru examples/demo.odb
