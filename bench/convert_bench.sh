#!/usr/bin/env bash
# Times whole conversions of large seeded inputs by zentavo-convert and, on the same files in the same
# run, by Miller, jq and a Python json+csv script. Reports seconds, MB/s and peak memory (maximum
# resident set size, from /usr/bin/time) for each.
#   bench/convert_bench.sh [MEGABYTES (default 100)] [RUNS (default 3; the best run counts)]
#   ZENTAVO_BENCH_DIR   where inputs and outputs go (default /tmp/zentavo-bench)
#   ZENTAVO_BENCH_PEERS set to 0 to time zentavo-convert alone
set -euo pipefail
cd "$(dirname "$0")/.."

megabytes=${1:-100}
runs=${2:-3}
work=${ZENTAVO_BENCH_DIR:-/tmp/zentavo-bench}
peers=${ZENTAVO_BENCH_PEERS:-1}

bash tools/install-deps.sh miller jq time python3
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build --target zentavo-convert > /dev/null
convert=$PWD/build/app/zentavo-convert

mkdir -p "$work/out"
mapfile -t inputs < <(python3 bench/make_inputs.py "$work/inputs" --megabytes "$megabytes")

# measure LABEL INPUT COMMAND...: runs the command $runs times; prints the best time and the peak memory.
measure() {
    local label=$1 input=$2
    shift 2
    local best="" peak=0 timing
    timing=$(mktemp)
    for ((run = 0; run < runs; run++)); do
        sync
        /usr/bin/time -f "%e %M" -o "$timing" "$@" > /dev/null
        read -r seconds kilobytes < "$timing"
        if [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$seconds; fi
        if [ "$kilobytes" -gt "$peak" ]; then peak=$kilobytes; fi
    done
    rm -f "$timing"
    awk -v label="$label" -v name="$(basename "$input")" -v bytes="$(stat -c %s "$input")" -v s="$best" -v kb="$peak" \
        'BEGIN { mb = bytes / 1e6; printf "| %-18s | %-14s | %8.2f | %8.1f | %8.0f | %5.2f |\n",
                 name, label, s, mb / s, kb * 1024 / 1e6, kb * 1024 / bytes }'
}

jq_filter='(if type == "array" then .[] else . end) | [.. | scalars | tostring] | @csv'

echo "| input              | tool           |  seconds |     MB/s |  peak MB | peak/input |"
echo "|--------------------|----------------|----------|----------|----------|-------|"
for input in "${inputs[@]}"; do
    measure zentavo-convert "$input" "$convert" --output-dir "$work/out" "$input"
    if [ "$peers" != 0 ]; then
        out="$work/out/peer.csv"
        # exec: the shell gives way to the tool, so the time and memory measured are the tool's own.
        measure "mlr" "$input" sh -c 'exec mlr --ijson --ocsv cat "$1" > "$2"' sh "$input" "$out"
        measure "jq" "$input" sh -c 'exec jq -r "$3" "$1" > "$2"' sh "$input" "$out" "$jq_filter"
        measure "python json+csv" "$input" python3 bench/peer_convert.py "$input" "$out"
    fi
done
