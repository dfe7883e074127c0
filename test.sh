#!/usr/bin/env bash
# Installs what is missing, builds Pelagrin with its tests and runs every test.
#   ./test.sh               the normal build (build-tests)
#   ./test.sh --sanitize    the same suite built with AddressSanitizer and
#                           UndefinedBehaviorSanitizer (build-sanitize); any report fails
# Further arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")"

build=build-tests
flags=()
if [ "${1:-}" = "--sanitize" ]; then
  shift
  build=build-sanitize
  flags=(-DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
         -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
         -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined")
  # Qt and the system libraries are not instrumented: their own allocations at exit are
  # not ours to judge, so leak reports are off; every other report ends the test.
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi

./scripts/install-deps.sh
./scripts/check-layers.sh
./scripts/check-format.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELAGRIN_BUILD_TESTS=ON \
  "${flags[@]}" >/dev/null
cmake --build "$build" -j2
./scripts/check-qml.sh "$build"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j2 "$@"
