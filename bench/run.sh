#!/usr/bin/env bash
# Builds and runs every benchmark, then prints the ratio of each program path to
# its raw baseline. Usage: bench/run.sh [google-benchmark options]
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DPELAGRIN_BUILD_TESTS=OFF -DPELAGRIN_BUILD_BENCH=ON >/dev/null
cmake --build build-bench -j2 --target bench_observation_insert slow_disk_flush exchange_timing grid_window_timing \
  tile_scan_timing map_timing mbtiles_map_timing tile_package_timing mbtiles_read_timing esas_timing dwca_timing gis_timing \
  check_timing import_command_timing startup_timing archive_timing report_timing
cd build-bench
# Five runs each, reported by their median: one run on a shared machine strays by a third.
# The program's debug output goes to a file: on a terminal the figures would measure the
# terminal drawing some 100,000 lines.
./bench/bench_observation_insert --benchmark_out=bench-results.json \
  --benchmark_out_format=json --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true "$@" 2>bench-debug-output.txt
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
# The same in turn on disks whose flush takes longer than this machine's (some 50 us):
# each fdatasync and fsync made longer by the given delay.
for delay in 250 1000; do
  LD_PRELOAD="$PWD/bench/libslow_disk_flush.so" PELAGRIN_FLUSH_DELAY_US=$delay \
    ./bench/bench_observation_insert --benchmark_filter='^keyedInTurnWithRaw' \
    --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    --benchmark_out=bench-flush-$delay.json --benchmark_out_format=json \
    >/dev/null 2>bench-debug-output.txt
  python3 - bench-flush-$delay.json $delay <<'PY'
import json, sys
turns = [b for b in json.load(open(sys.argv[1]))["benchmarks"]
         if b.get("aggregate_name") == "median"][0]
print(f"in turn, each disk flush {sys.argv[2]} us longer: keyed observation "
      f"{turns['keyed_us']:.0f} us, raw insert {turns['raw_us']:.0f} us, ratio "
      f"{turns['keyed_to_raw']:.2f} (goal 1.5); its SQLite floor ratio {turns['floor_to_raw']:.2f}")
PY
done
./bench/exchange_timing
./bench/import_command_timing
./bench/grid_window_timing
./bench/tile_scan_timing
./bench/tile_package_timing
./bench/mbtiles_map_timing
./bench/mbtiles_read_timing
./bench/esas_timing
./bench/dwca_timing
./bench/gis_timing
./bench/check_timing
./bench/archive_timing
./bench/startup_timing
./bench/report_timing
QT_QUICK_BACKEND=software ./bench/map_timing
./bench/map_timing
