#!/usr/bin/env bash
# Runs qmllint over every QML module of a configured build (the views, the map
# engine, the widget module) with the project's .qmllint.ini. Prints qmllint's
# report only when it finds a warning. Usage: scripts/check-qml.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:?usage: scripts/check-qml.sh BUILD_DIR}"
if ! report="$(cmake --build "$build" --target all_qmllint 2>&1)"; then
  echo "$report" | grep -E '^(Warning|Error)' -A2 >&2 || echo "$report" >&2
  echo "qml: qmllint found warnings in the views" >&2
  exit 1
fi
echo "qml: qmllint finds no warnings"
