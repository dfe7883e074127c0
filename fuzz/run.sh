#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer and the address and undefined-behaviour
# sanitizers into build-fuzz/ and runs them one after another, each for SECONDS.
#
#   fuzz/run.sh SECONDS [TARGET...]     (default: every target)
#
# Each target's corpus lives in build-fuzz/corpus/<target>/ and grows from run to run;
# it is seeded from tests/data, ../shared/refdata (when present), the sample
# configuration, fuzz/seeds/<target>/ and the kept findings in fuzz/regressions/<target>/.
# A crash, sanitizer report, leak, timeout or memory blow-up leaves its input in
# build-fuzz/findings/<target>/; copy it into fuzz/regressions/<target>/ once fixed, so
# that ./test.sh replays it. Exits 1 when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"

if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: fuzz/run.sh SECONDS [TARGET...]" >&2
  exit 2
fi
SECONDS_EACH="$1"
shift

TARGETS=(nmea_decoder nmea_line_buffer csv_record_reader observation_importer
  entry_configuration hotkey_table json_member_order esas_campaign esas_lookups
  esas_file_check app_settings geojson_parser tile_folder_scan tile_package
  tile_package_scheme tile_image_bytes mbtiles)
if [ $# -gt 0 ]; then
  TARGETS=("$@")
fi

BUILD="$ROOT/build-fuzz"
REFDATA="$ROOT/../shared/refdata"
SAMPLE="$ROOT/survey-logger/sample-config"

install_missing() {
  ./scripts/install-deps.sh
  local missing=() pkg
  for pkg in clang libclang-rt-14-dev; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
      sudo="sudo"
    fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq "${missing[@]}"
  fi
}

build() {
  cmake -S fuzz -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD" -j2
}

# seed DIR FILE... : copies files into the corpus, large ones cut to their first 64 KiB.
seed() {
  local dir="$1" file
  shift
  mkdir -p "$dir"
  for file in "$@"; do
    [ -f "$file" ] || continue
    head -c 65536 "$file" >"$dir/seed-$(basename "$file")"
  done
}

# Files of a package, taken out of the zip archive.
package_part() {
  unzip -p "$1" "$2" 2>/dev/null || true
}

seed_corpus() {
  local target="$1" dir="$BUILD/corpus/$1"
  mkdir -p "$dir"
  seed "$dir" "$ROOT"/fuzz/seeds/"$target"/* "$ROOT"/fuzz/regressions/"$target"/*
  case "$target" in
    nmea_decoder | nmea_line_buffer)
      seed "$dir" "$ROOT"/tests/data/nmea/*.log "$REFDATA"/nmea/*.log ;;
    csv_record_reader)
      seed "$dir" "$ROOT"/fuzz/seeds/observation_importer/* "$REFDATA"/species/*.csv ;;
    observation_importer) ;;
    entry_configuration | json_member_order)
      seed "$dir" "$SAMPLE"/*.json ;;
    hotkey_table)
      seed "$dir" "$SAMPLE"/hotkeys.json ;;
    esas_campaign)
      seed "$dir" "$SAMPLE"/esasCampaign.json ;;
    esas_lookups)
      seed "$dir" "$ROOT"/survey-logger/esas-lookups/lookups.json ;;
    esas_file_check)
      # The example submission of the format description.
      sed -n '/^```$/,/^```$/p' "$ROOT"/tests/data/esas/format.md | sed '/^```$/d' \
        >"$dir/seed-format-example.txt" ;;
    app_settings) ;;
    geojson_parser)
      seed "$dir" "$ROOT"/tests/data/geojson/*.geojson "$REFDATA"/geojson/rfc7946-examples/*.geojson
      if [ -d "$REFDATA/geojson/mpas-geometric_features" ]; then
        while IFS= read -r file; do
          seed "$dir" "$file"
        done < <(find "$REFDATA/geojson/mpas-geometric_features" -name '*.geojson' -size -64k)
      fi ;;
    tile_folder_scan)
      ls "$ROOT"/survey-logger/gui/offline_tiles >"$dir/seed-offline-tiles.txt" ;;
    tile_package)
      # The real package cut down to its configuration and the bundle of level 0.
      local usa="$ROOT/tests/data/tilepackage/Usa.tpkx" cut="$BUILD/usa-level0"
      rm -rf "$cut" && mkdir -p "$cut"
      (cd "$cut" && unzip -q "$usa" root.json tile/L00/R0000C0000.bundle &&
        zip -q -0 -r "$dir/seed-usa-level0.tpkx" root.json tile) || true
      rm -rf "$cut" ;;
    tile_package_scheme)
      package_part "$ROOT/tests/data/tilepackage/Usa.tpkx" root.json >"$dir/seed-usa-root.json" ;;
    tile_image_bytes)
      package_part "$ROOT/tests/data/tilepackage/Usa.tpkx" thumbnail.png >"$dir/seed-thumbnail.png"
      seed "$dir" "$ROOT"/survey-logger/gui/offline_tiles/osm_100-l-3-0-0-0.png ;;
    mbtiles) ;;
  esac
}

dictionary_of() {
  case "$1" in
    nmea_*) echo nmea ;;
    csv_record_reader | observation_importer) echo csv ;;
    entry_configuration | hotkey_table | json_member_order | esas_campaign | esas_lookups) echo json ;;
    esas_file_check) echo esas ;;
    app_settings) echo ini ;;
    geojson_parser) echo geojson ;;
    tile_folder_scan) echo tile_names ;;
    tile_package | tile_package_scheme) echo tile_package ;;
    tile_image_bytes | mbtiles) echo png ;;
  esac
}

# The longest input of a target: sentences and records need no more than a few lines;
# packages hold binary bundles.
max_len_of() {
  case "$1" in
    nmea_decoder) echo 4096 ;;
    nmea_line_buffer) echo 8192 ;;
    geojson_parser) echo 65536 ;;
    tile_package | mbtiles) echo 262144 ;;
    *) echo 16384 ;;
  esac
}

# The value of one of libFuzzer's final statistics in a log, or 0.
stat_of() {
  sed -n "s/^stat::$2:[[:space:]]*\([0-9]*\).*/\1/p" "$1" | tail -1 | grep . || echo 0
}

# The whole run is one function, read in full before it starts: the script may be edited
# (or checked out anew) while a long run goes on.
main() {
  install_missing
  build

  SCRATCH_BASE="$BUILD/scratch"
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    SCRATCH_BASE="/dev/shm/pelagrin-fuzz-$$"
  fi
  trap 'rm -rf "$SCRATCH_BASE"' EXIT

  failed=0
  summary=()
  for target in "${TARGETS[@]}"; do
    binary="$BUILD/fuzz_$target"
    if [ ! -x "$binary" ]; then
      echo "no such fuzz target: $target" >&2
      exit 2
    fi
    seed_corpus "$target"
    findings="$BUILD/findings/$target"
    logs="$BUILD/logs"
    mkdir -p "$findings" "$logs"
    log="$logs/$target.log"
    options=(-max_total_time="$SECONDS_EACH" -timeout=30 -rss_limit_mb=2048
      -max_len="$(max_len_of "$target")" -print_final_stats=1
      -artifact_prefix="$findings/")
    dictionary="$(dictionary_of "$target")"
    if [ -n "$dictionary" ]; then
      options+=(-dict="$ROOT/fuzz/dictionaries/$dictionary.dict")
    fi
    echo "== fuzz_$target for ${SECONDS_EACH}s (log: $log)"
    marker="$BUILD/.started-$target"
    touch "$marker"
    started="$(date +%s)"
    status=0
    PELAGRIN_FUZZ_SCRATCH="$SCRATCH_BASE/$target" \
      "$binary" "${options[@]}" "$BUILD/corpus/$target" >"$log" 2>&1 || status=$?
    elapsed=$(($(date +%s) - started))
    rm -rf "${SCRATCH_BASE:?}/$target"
    runs="$(stat_of "$log" number_of_executed_units)"
    # A "slow unit" is an input that once took over 10 s, which a busy machine can cause:
    # kept for a look, but only crashes, leaks, timeouts and out-of-memory count as findings.
    found="$(find "$findings" -type f -newer "$marker" ! -name 'slow-unit-*' | head -3 | tr '\n' ' ')"
    rm -f "$marker"
    if [ "$status" -ne 0 ] || [ -n "$found" ]; then
      result="FOUND (exit $status): $found"
      grep -m 3 -E "ERROR: |runtime error|fuzz target check failed|ASSERT" "$log" || true
      failed=1
    else
      result="no crash"
    fi
    summary+=("$(printf '%-22s %6ss %12s runs  %s' "$target" "$elapsed" "$runs" "$result")")
  done

  echo
  echo "target                   time         runs  result"
  printf '%s\n' "${summary[@]}"
  exit "$failed"
}

main
