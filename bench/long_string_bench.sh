#!/usr/bin/env bash
# Times zentavo-convert on files holding one long JSON string of letters, to show that reading grows
# linearly with the input: each size's time is also given as a multiple of the first size's time.
#   bench/long_string_bench.sh [MEGABYTES... (default 100 200 400)]
#   ZENTAVO_BENCH_DIR   where inputs and outputs go (default /tmp/zentavo-bench)
#   ZENTAVO_BENCH_RUNS  runs per size; the best counts (default 3)
#   ZENTAVO_CONVERT     the converter to time (default: build/app/zentavo-convert, built here)
set -euo pipefail
cd "$(dirname "$0")/.."

sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100 200 400)
work=${ZENTAVO_BENCH_DIR:-/tmp/zentavo-bench}
runs=${ZENTAVO_BENCH_RUNS:-3}

bash tools/install-deps.sh time python3
if [ -z "${ZENTAVO_CONVERT:-}" ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
    cmake --build build --target zentavo-convert > /dev/null
    ZENTAVO_CONVERT=$PWD/build/app/zentavo-convert
fi
mkdir -p "$work/out"

echo "| megabytes | seconds | × first | peak MB |"
echo "|-----------|---------|---------|---------|"
first=""
for megabytes in "${sizes[@]}"; do
    input="$work/string-$megabytes.json"
    python3 -c 'import sys
size = int(sys.argv[1]) * 1000 * 1000
with open(sys.argv[2], "w") as out:
    out.write("{\"a\":\"")
    letters = "abcdefghijklmnopqrstuvwxyz" * 40000
    for _ in range(size // len(letters)):
        out.write(letters)
    out.write(letters[: size % len(letters)])
    out.write("\"}")' "$megabytes" "$input"
    best="" peak=0
    timing=$(mktemp)
    for ((run = 0; run < runs; run++)); do
        /usr/bin/time -f "%e %M" -o "$timing" "$ZENTAVO_CONVERT" --output-dir "$work/out" "$input" > /dev/null
        read -r seconds kilobytes < "$timing"
        if [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$seconds; fi
        if [ "$kilobytes" -gt "$peak" ]; then peak=$kilobytes; fi
    done
    rm -f "$timing" "$input"
    [ -n "$first" ] || first=$best
    awk -v mb="$megabytes" -v s="$best" -v f="$first" -v kb="$peak" \
        'BEGIN { printf "| %9d | %7.2f | %7.2f | %7.0f |\n", mb, s, s / f, kb * 1024 / 1e6 }'
done
