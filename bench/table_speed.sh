#!/usr/bin/env bash
# Times whole --table conversions side by side with simdjson On-Demand's own parse of the same files
# (bench/ondemand_touch.cpp: every value touched, nothing written), and with another build's converter
# when one is given: runs alternate, so that both see the same machine. Prints the median wall and user
# seconds of RUNS and the ratios. The CSV of the run before is removed, untimed, before each run, as a
# first conversion finds none: replacing a file of 50 MB frees its blocks within the rename.
#   bench/table_speed.sh [RUNS (default 5)] [OTHER_CONVERTER]
#   ZENTAVO_BENCH_DIR   where inputs and outputs go (default /tmp/zentavo-bench)
# Inputs: 100 MB array of flat records, 100 MB of JSON Lines, 50 MB arrays of nested records with lists
# and without, from bench/make_inputs.py.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-5}
other=${2:-}
work=${ZENTAVO_BENCH_DIR:-/tmp/zentavo-bench}

bash tools/install-deps.sh time python3
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTAVO_BENCHMARKS=ON > /dev/null
cmake --build build --target zentavo-convert ondemand_touch > /dev/null
convert=$PWD/build/app/zentavo-convert
touch=$PWD/build/bench/ondemand_touch

mkdir -p "$work/inputs" "$work/inputs-50" "$work/out" "$work/out-other"
python3 bench/make_inputs.py "$work/inputs" --megabytes 100 > /dev/null
python3 bench/make_inputs.py "$work/inputs-50" --megabytes 50 > /dev/null
files=("$work/inputs/flat-array.json" "$work/inputs/records.ndjson" "$work/inputs-50/nested-array.json"
    "$work/inputs-50/nested-objects.json")

timing=$(mktemp)
trap 'rm -f "$timing"' EXIT
# run LABEL FILE COMMAND...: one run, appended to the results as "LABEL FILE WALL USER".
run() {
    local label=$1 file=$2
    shift 2
    /usr/bin/time -f "%e %U" -o "$timing" "$@" > /dev/null
    echo "$label $(basename "$file") $(tail -n 1 "$timing")"
}

results=$(
    for ((round = 0; round < runs; round++)); do
        for file in "${files[@]}"; do
            rm -f "$work/out"/* "$work/out-other"/*
            run zentavo "$file" "$convert" --table --quiet --output-dir "$work/out" "$file"
            run ondemand "$file" "$touch" "$file"
            if [ -n "$other" ]; then
                run other "$file" "$other" --table --quiet --output-dir "$work/out-other" "$file"
            fi
        done
    done
)
python3 - "$results" <<'PY'
import statistics, sys
runs = {}
for line in sys.argv[1].splitlines():
    label, name, wall, user = line.split()
    runs.setdefault((name, label), []).append((float(wall), float(user)))
def median(name, label, i):
    return statistics.median(r[i] for r in runs[(name, label)])
names = sorted({name for name, _ in runs})
print("| input | zentavo wall / user s | On-Demand wall / user s | × On-Demand (wall) | other wall / user s | × other (wall) |")
print("|---|---|---|---|---|---|")
for name in names:
    z = (median(name, "zentavo", 0), median(name, "zentavo", 1))
    o = (median(name, "ondemand", 0), median(name, "ondemand", 1))
    row = f"| {name} | {z[0]:.2f} / {z[1]:.2f} | {o[0]:.2f} / {o[1]:.2f} | {z[0] / o[0]:.2f} |"
    if (name, "other") in runs:
        b = (median(name, "other", 0), median(name, "other", 1))
        row += f" {b[0]:.2f} / {b[1]:.2f} | {z[0] / b[0]:.2f} |"
    else:
        row += " | |"
    print(row)
PY
