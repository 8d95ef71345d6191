#!/usr/bin/env bash
# Times whole table conversions where the records are not one to a line: a dump that holds them inside an
# object on one line ({"meta":{…},"data":[…],"next":null}) against the same records as a bare array, the
# dump from standard input, records separated by spaces or CRs only, and input that is not JSON at all
# (NUL bytes from a file and from /dev/zero). Reports seconds and peak memory (maximum resident set size,
# from /usr/bin/time), the best of RUNS.
#   bench/records_bench.sh [MEGABYTES (default 200)] [RUNS (default 3)]
#   ZENTAVO_BENCH_DIR   where inputs and outputs go (default /tmp/zentavo-bench)
set -euo pipefail
cd "$(dirname "$0")/.."

megabytes=${1:-200}
runs=${2:-3}
work=${ZENTAVO_BENCH_DIR:-/tmp/zentavo-bench}

bash tools/install-deps.sh time python3
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build --target zentavo-convert > /dev/null
convert=$PWD/build/app/zentavo-convert

inputs=$work/records-inputs
mkdir -p "$inputs" "$work/out"
python3 bench/make_inputs.py "$inputs" --megabytes "$megabytes" --set dump > /dev/null
# The same records a line each, then with spaces and with CRs for the line feeds.
if [ ! -s "$inputs/spaces.json" ]; then
    python3 - "$inputs/dump-bare.json" "$inputs/lines.json" <<'PY'
import json, sys
with open(sys.argv[1], encoding="utf-8") as source, open(sys.argv[2], "w", encoding="utf-8") as out:
    for record in json.load(source):
        out.write(json.dumps(record, separators=(",", ":")) + "\n")
PY
    tr '\n' ' ' < "$inputs/lines.json" > "$inputs/spaces.json"
    tr '\n' '\r' < "$inputs/lines.json" > "$inputs/cr.json"
fi
head -c $((megabytes * 1000 * 1000)) /dev/zero > "$inputs/nul.bin"

# measure LABEL COMMAND...: the best time and the peak memory of $runs runs; a failing run is expected
# for input that is not JSON, so the exit status is reported rather than checked.
measure() {
    local label=$1 best="" peak=0 timing status
    shift
    timing=$(mktemp)
    for ((run = 0; run < runs; run++)); do
        sync
        status=0
        /usr/bin/time -f "%e %M" -o "$timing" "$@" > /dev/null 2>&1 || status=$?
        read -r seconds kilobytes < <(tail -n 1 "$timing")
        if [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$seconds; fi
        if [ "$kilobytes" -gt "$peak" ]; then peak=$kilobytes; fi
    done
    rm -f "$timing"
    printf "| %-34s | %8s | %8.0f | %6s |\n" "$label" "$best" "$((peak * 1024 / 1000000))" "$status"
}

table=("$convert" --table --quiet --output-dir "$work/out")
echo "| input                              |  seconds |  peak MB | status |"
echo "|------------------------------------|----------|----------|--------|"
measure "records as a bare array, one line" "${table[@]}" "$inputs/dump-bare.json"
measure "records inside an object, one line" "${table[@]}" "$inputs/dump.json"
measure "the same from standard input" sh -c 'exec "$1" --table --quiet - < "$2"' sh "$convert" "$inputs/dump.json"
measure "a record a line" "${table[@]}" "$inputs/lines.json"
measure "records between spaces" "${table[@]}" "$inputs/spaces.json"
measure "records between CRs" "${table[@]}" "$inputs/cr.json"
measure "NUL bytes" "${table[@]}" "$inputs/nul.bin"
measure "/dev/zero, endless" sh -c 'exec "$1" --table --quiet - < /dev/zero' sh "$convert"
