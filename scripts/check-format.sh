#!/usr/bin/env bash
# Fails when a C++ file of the project is not formatted by the committed
# .clang-format. With --fix, formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -d .git ] && command -v git >/dev/null; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o -path './build-*' -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi

if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi

if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/pelagrin-format-$$.log; then
  grep -m 20 'error:' /tmp/pelagrin-format-$$.log >&2 || true
  rm -f /tmp/pelagrin-format-$$.log
  echo "format: files differ from .clang-format; run scripts/check-format.sh --fix" >&2
  exit 1
fi
rm -f /tmp/pelagrin-format-$$.log
echo "format: ${#files[@]} files follow .clang-format"
