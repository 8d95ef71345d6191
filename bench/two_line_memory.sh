#!/usr/bin/env bash
# The two-line layout's peak memory and time on large and hostile inputs, whole processes timed by
# /usr/bin/time: 100 MB of flat records, of JSON Lines and of nested records; one string of 300 MB; 500 MB
# on one line without a line feed (the dump set's two files), alone and both at once with --jobs 2; 2 GiB
# of NUL bytes. Prints a table: seconds, MB/s of input, peak memory (maximum resident set size), exit
# status and what the converter said.
#   bench/two_line_memory.sh [CONVERTER (default: build/app/zentavo-convert, built)]
#   ZENTAVO_BENCH_DIR   where inputs and outputs go (default /tmp/zentavo-bench)
set -euo pipefail
cd "$(dirname "$0")/.."

work=${ZENTAVO_BENCH_DIR:-/tmp/zentavo-bench}
convert=${1:-}
bash tools/install-deps.sh time python3
if [ -z "$convert" ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
    cmake --build build --target zentavo-convert > /dev/null
    convert=$PWD/build/app/zentavo-convert
fi

inputs=$work/two-line-inputs
mkdir -p "$inputs" "$work/out"
python3 bench/make_inputs.py "$work/inputs" --megabytes 100 > /dev/null
python3 bench/make_inputs.py "$inputs/dump" --megabytes 500 --set dump > /dev/null
if [ ! -s "$inputs/string.json" ]; then
    { printf '{"s":"'; head -c 300000000 /dev/zero | tr '\0' 'x'; printf '"}'; } > "$inputs/string.json"
fi
[ -s "$inputs/nul.bin" ] || head -c 2G /dev/zero > "$inputs/nul.bin"
mapfile -t dumps < <(find "$inputs/dump" -name '*.json' | sort)

timing=$(mktemp)
said=$(mktemp)
trap 'rm -f "$timing" "$said"' EXIT
# run LABEL FILE... -- one conversion of the files (several: with --jobs 2); the CSVs of the run before are
# removed first, untimed.
run() {
    local label=$1
    shift
    local bytes=0 file
    for file in "$@"; do
        bytes=$((bytes + $(stat -c %s "$file")))
    done
    rm -f "$work/out"/*
    local status=0
    /usr/bin/time -f "%e %M" -o "$timing" "$convert" --quiet --jobs 2 --output-dir "$work/out" "$@" \
        2> "$said" || status=$?
    read -r seconds kilobytes < <(tail -n 1 "$timing")
    local message
    message=$(head -c 100 "$said" | head -n 1 | sed 's/^zentavo-convert: //')
    python3 -c 'import sys
seconds, kb, size = float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
print(f"| {sys.argv[1]} | {size / 1e6:.0f} | {seconds:.2f} | {size / 1e6 / max(seconds, 0.001):.0f} | {kb / 1024:.0f} | {sys.argv[5]} | {sys.argv[6]} |")' \
        "$label" "$seconds" "$kilobytes" "$bytes" "$status" "$message"
}

echo "| input | MB | seconds | MB/s | peak MiB | exit | said |"
echo "|---|---|---|---|---|---|---|"
run "flat records" "$work/inputs/flat-array.json"
run "JSON Lines" "$work/inputs/records.ndjson"
run "nested records" "$work/inputs/nested-array.json"
run "one string" "$inputs/string.json"
for file in "${dumps[@]}"; do
    run "one line, $(basename "$file")" "$file"
done
run "--jobs 2, both one-line files" "${dumps[@]}"
run "NUL bytes" "$inputs/nul.bin"
