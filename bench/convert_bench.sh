#!/usr/bin/env bash
# Times whole conversions of large seeded inputs by zentavo-convert, in both layouts, and, on the same
# files in the same run, by peers doing the records-table job (one row per record under the union of the
# keys): Miller (unsparsify), csvkit's in2csv, json2csv (npm) and a Python json + csv.DictWriter script;
# jq stands beside the two-line layout. Workbooks (--xlsx) are timed against openpyxl's write-only mode. Reports seconds, MB/s and peak memory (maximum resident set
# size, from /usr/bin/time) for each.
#   bench/convert_bench.sh [MEGABYTES (default 100)] [RUNS (default 3; the best run counts)]
#   ZENTAVO_BENCH_DIR        where inputs and outputs go (default /tmp/zentavo-bench)
#   ZENTAVO_BENCH_PEERS      set to 0 to time zentavo-convert alone
#   ZENTAVO_BENCH_PEER_RUNS  runs of each peer (default: RUNS); the slow ones take minutes a run
#   ZENTAVO_BENCH_TIMEOUT    seconds a peer's run may take (default 900)
set -euo pipefail
cd "$(dirname "$0")/.."

megabytes=${1:-100}
runs=${2:-3}
work=${ZENTAVO_BENCH_DIR:-/tmp/zentavo-bench}
peers=${ZENTAVO_BENCH_PEERS:-1}
peer_runs=${ZENTAVO_BENCH_PEER_RUNS:-$runs}
timeout_seconds=${ZENTAVO_BENCH_TIMEOUT:-900}

bash tools/install-deps.sh miller jq csvkit time python3 python3-openpyxl
# json2csv comes from the npm registry, where Node.js is installed.
command -v json2csv > /dev/null || { command -v npm > /dev/null && npm install -g json2csv@5 > /dev/null; } || true
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build --target zentavo-convert > /dev/null
convert=$PWD/build/app/zentavo-convert

mkdir -p "$work/out"
mapfile -t inputs < <(python3 bench/make_inputs.py "$work/inputs" --megabytes "$megabytes")

# measure LABEL INPUT COMMAND...: runs the command $runs times; prints the best time and the peak memory.
# A peer's label starts with "peer:"; it runs $peer_runs times, each at most $timeout_seconds.
measure() {
    local label=$1 input=$2
    shift 2
    local best="" peak=0 timing times=$runs
    if [[ $label == peer:* ]]; then
        label=${label#peer:}
        times=$peer_runs
        set -- timeout "$timeout_seconds" "$@"
    fi
    timing=$(mktemp)
    for ((run = 0; run < times; run++)); do
        sync
        if ! /usr/bin/time -f "%e %M" -o "$timing" "$@" > /dev/null 2>&1; then
            printf "| %-18s | %-14s | %s |\n" "$(basename "$input")" "$label" "failed or timed out (${timeout_seconds} s)"
            rm -f "$timing"
            return
        fi
        read -r seconds kilobytes < <(tail -n 1 "$timing")
        if [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$seconds; fi
        if [ "$kilobytes" -gt "$peak" ]; then peak=$kilobytes; fi
    done
    rm -f "$timing"
    awk -v label="$label" -v name="$(basename "$input")" -v bytes="$(stat -c %s "$input")" -v s="$best" -v kb="$peak" \
        'BEGIN { mb = bytes / 1e6; printf "| %-18s | %-18s | %8.2f | %8.1f | %8.0f | %5.2f |\n",
                 name, label, s, mb / s, kb * 1024 / 1e6, kb * 1024 / bytes }'
}

jq_filter='(if type == "array" then .[] else . end) | [.. | scalars | tostring] | @csv'

echo "| input              | tool               |  seconds |     MB/s |  peak MB | peak/input |"
echo "|--------------------|--------------------|----------|----------|----------|------------|"
for input in "${inputs[@]}"; do
    measure "zentavo two lines" "$input" "$convert" --output-dir "$work/out" "$input"
    measure "zentavo --table" "$input" "$convert" --table --output-dir "$work/out" "$input"
    if [ "$peers" != 0 ]; then
        out="$work/out/peer.csv"
        kind=json
        case $input in *.ndjson) kind=ndjson ;; esac
        json2csv_lines=()
        [ "$kind" = ndjson ] && json2csv_lines=(--ndjson)
        # exec: the shell gives way to the tool, so the time and memory measured are the tool's own.
        measure "peer:mlr unsparsify" "$input" sh -c 'exec mlr --ijson --ocsv unsparsify "$1" > "$2"' sh "$input" "$out"
        measure "peer:python" "$input" python3 bench/peer_convert.py "$input" "$out"
        command -v json2csv > /dev/null && measure "peer:json2csv" "$input" json2csv -i "$input" -o "$out" --flatten-objects --flatten-arrays "${json2csv_lines[@]}"
        measure "peer:in2csv" "$input" sh -c 'exec in2csv -f "$3" "$1" > "$2"' sh "$input" "$out" "$kind"
        measure "peer:jq (2 lines)" "$input" sh -c 'exec jq -r "$3" "$1" > "$2"' sh "$input" "$out" "$jq_filter"
    fi
done

# Workbooks: a fifth of the size, as the Python peer holds every row before it writes.
mapfile -t book_inputs < <(python3 bench/make_inputs.py "$work/book-inputs" --megabytes $((megabytes / 5)))
echo
echo "| input              | tool               |  seconds |     MB/s |  peak MB | peak/input |"
echo "|--------------------|--------------------|----------|----------|----------|------------|"
for input in "${book_inputs[@]}"; do
    measure "zentavo --xlsx" "$input" "$convert" --xlsx --output-dir "$work/out" "$input"
    if [ "$peers" != 0 ]; then
        # Debian's own Python, where python3-openpyxl is installed.
        measure "peer:openpyxl" "$input" /usr/bin/python3 bench/peer_workbook.py "$input" "$work/out/peer.xlsx"
    fi
done
