#!/usr/bin/env bash
# Installs what is missing, builds Pelagrin (Release) and starts it.
# Without a display it runs on a virtual X display, saves a screenshot of the
# main window to build/screenshot.png and keeps running until interrupted.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELAGRIN_BUILD_TESTS=OFF >/dev/null
cmake --build build -j2

PROGRAM="$PWD/build/survey-logger/Pelagrin"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$PROGRAM" "$@"
fi

exec ./scripts/run-headless.sh "$PROGRAM" "$PWD/build/screenshot.png" "$@"
