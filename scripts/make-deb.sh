#!/usr/bin/env bash
# Builds the Debian package of Pelagrin for survey laptops and checks it with lintian.
#   scripts/make-deb.sh              a Release build without the tests in build-deb/
#   scripts/make-deb.sh BUILD_DIR    the package of a build folder configured already
# The package, pelagrin_<version>_<arch>.deb, lands in the build folder; install it
# with: apt install ./build-deb/pelagrin_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
build=${1:-build-deb}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELAGRIN_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j2
rm -f "$build"/pelagrin_*.deb
(cd "$build" && cpack -G DEB)

package=$(ls "$build"/pelagrin_*.deb)
echo "Package: $package"
# Errors fail the script; warnings are shown.
lintian --fail-on error "$package"
