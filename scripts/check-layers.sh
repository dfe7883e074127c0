#!/usr/bin/env bash
# Keeps the includes of the logger's core running one way:
#   shell -> entry -> exchange -> map -> position -> store
# A file may include headers of its own folder and of the folders to its right,
# never of a folder to its left. mapkit and PelagrinPrep include nothing of the
# logger. Inside exchange/, each format folder (csv, esas, gis, report, checks, archive, distance, dwca)
# uses the shared survey-effort model in effort/ and never another format folder, except
# that the day report shows the data checks; effort/ uses no format folder.
# Prints one line per offending include and exits 1 when there is any.
set -euo pipefail
cd "$(dirname "$0")/.."

LAYERS=(shell entry exchange map position store)
LOGGER=survey-logger

rank_of() {
  local i
  for i in "${!LAYERS[@]}"; do
    if [ "${LAYERS[$i]}" = "$1" ]; then
      echo "$i"
      return
    fi
  done
  echo ""
}

# The folder below ROOT that an include of FILE resolves to, or nothing when it is not a
# header below ROOT. Quoted includes are looked up beside the file first, then below the
# logger's include root.
resolved_below() {
  local file="$1" included="$2" root="$3" dir candidate
  dir="$(dirname "$file")"
  for candidate in "$dir/$included" "$LOGGER/$included"; do
    if [ -f "$candidate" ]; then
      candidate="$(realpath --relative-to=. "$candidate")"
      case "$candidate" in
        "$root"/*/*) candidate="${candidate#"$root"/}"; echo "${candidate%%/*}" ;;
      esac
      return
    fi
  done
}

# The layer (folder below survey-logger/) of an include, or nothing.
resolved_layer() {
  resolved_below "$1" "$2" "$LOGGER"
}

# The folder below survey-logger/exchange/ of an include, or nothing.
resolved_room() {
  resolved_below "$1" "$2" "$LOGGER/exchange"
}

# Whether the exchange folder $1 may include the exchange folder $2.
room_may_use() {
  [ "$1" = "$2" ] || [ "$2" = effort ] || { [ "$1" = report ] && [ "$2" = checks ]; }
}

includes_of() {
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$1"
}

failures=0
report() {
  echo "layering: $1 includes $2 ($3)" >&2
  failures=$((failures + 1))
}

sources() {
  find "$@" -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort
}

for layer in "${LAYERS[@]}"; do
  own_rank="$(rank_of "$layer")"
  while IFS= read -r file; do
    while IFS= read -r included; do
      target="$(resolved_layer "$file" "$included")"
      [ -n "$target" ] || continue
      target_rank="$(rank_of "$target")"
      [ -n "$target_rank" ] || continue
      if [ "$target_rank" -lt "$own_rank" ]; then
        report "$file" "$included" "$layer may not depend on $target"
      fi
    done < <(includes_of "$file")
  done < <(sources "$LOGGER/$layer")
done

for room_dir in "$LOGGER"/exchange/*/; do
  room="$(basename "$room_dir")"
  while IFS= read -r file; do
    while IFS= read -r included; do
      target="$(resolved_room "$file" "$included")"
      [ -n "$target" ] || continue
      if ! room_may_use "$room" "$target"; then
        report "$file" "$included" "exchange/$room may not depend on exchange/$target"
      fi
    done < <(includes_of "$file")
  done < <(sources "$room_dir")
done
if [ -n "$(find "$LOGGER/exchange" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \))" ]; then
  echo "layering: every file of exchange/ belongs in one of its folders" >&2
  failures=$((failures + 1))
fi

for outside in mapkit PelagrinPrep; do
  while IFS= read -r file; do
    while IFS= read -r included; do
      target="$(resolved_layer "$file" "$included")"
      if [ -n "$target" ]; then
        report "$file" "$included" "$outside knows nothing of the logger"
      fi
    done < <(includes_of "$file")
  done < <(sources "$outside")
done

if [ "$failures" -gt 0 ]; then
  echo "layering: $failures include(s) against the direction shell -> entry -> exchange -> map -> position -> store, or between exchange's format folders" >&2
  exit 1
fi
echo "layering: includes run one way"
