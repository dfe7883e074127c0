#!/usr/bin/env bash
# Installs what is missing, builds Pelagrin with its tests and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
./scripts/check-layers.sh
./scripts/check-format.sh
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELAGRIN_BUILD_TESTS=ON >/dev/null
cmake --build build-tests -j2
./scripts/check-qml.sh build-tests
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-tests --output-on-failure -j2 "$@"
