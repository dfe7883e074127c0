#!/usr/bin/env bash
# Builds and runs every benchmark, then prints the ratio of each program path to
# its raw baseline. Usage: bench/run.sh [google-benchmark options]
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DPELAGRIN_BUILD_TESTS=OFF -DPELAGRIN_BUILD_BENCH=ON >/dev/null
cmake --build build-bench -j2 --target bench_observation_insert exchange_timing grid_window_timing \
  tile_scan_timing map_timing tile_package_timing esas_timing startup_timing
cd build-bench
# Five runs each, reported by their median: one run on a shared machine strays by a third.
./bench/bench_observation_insert --benchmark_out=bench-results.json \
  --benchmark_out_format=json --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true "$@"
python3 - bench-results.json <<'PY'
import json, sys
# One figure per benchmark: the run itself, or the median of repeated runs.
medians = [b for b in json.load(open(sys.argv[1]))["benchmarks"]
           if b.get("run_type") != "aggregate" or b.get("aggregate_name") == "median"]
runs = {b["run_name"].split("/min_time")[0]: b["real_time"] for b in medians}
turns = {b["run_name"].split("/min_time")[0]: b for b in medians}.get("keyedInTurnWithRaw")
for mode, label in (("0", "journal DELETE"), ("1", "journal WAL")):
    ours = runs.get(f"observationDatabaseInsert/wal:{mode}")
    raw = runs.get(f"rawSqliteInsert/wal:{mode}")
    if ours and raw:
        print(f"{label}: observation insert {ours:.0f} us, raw SQLite {raw:.0f} us, "
              f"ratio {ours / raw:.2f}")
keyed = runs.get("keyedObservation")
raw = runs.get("rawSqliteInsert/wal:1")
floor = runs.get("rawKeyedFloor")
if keyed and raw:
    print(f"keyed observation (4 keys to committed row): {keyed:.0f} us, raw SQLite insert "
          f"{raw:.0f} us, ratio {keyed / raw:.2f}")
if turns:
    print(f"in turn on the same disk: keyed observation {turns['keyed_us']:.0f} us, raw insert "
          f"{turns['raw_us']:.0f} us, ratio {turns['keyed_to_raw']:.2f} (goal 1.5); "
          f"its SQLite floor {turns['floor_us']:.0f} us, ratio {turns['floor_to_raw']:.2f}")
if floor and raw:
    print(f"  its SQLite floor (look-up, 3 log commits, durable insert, raw calls): {floor:.0f} us, "
          f"ratio {floor / raw:.2f} to the raw insert"
          + (f", keyed/floor {keyed / floor:.2f}" if keyed else ""))
PY
./bench/exchange_timing
./bench/grid_window_timing
./bench/tile_scan_timing
./bench/tile_package_timing
./bench/esas_timing
./bench/startup_timing
QT_QUICK_BACKEND=software ./bench/map_timing
./bench/map_timing
