#!/usr/bin/env bash
# Times whole runs of zentavo-convert over many small seeded JSON files (bench/make_small_files.py), in
# both layouts, one file at a time (--jobs 1) and with the default jobs (one per processor), writing to a
# RAM disk and to the real disk; then one folder argument against the same files listed. Each run writes
# into a fresh, empty output folder (made and synced before the clock starts); the two settings compared
# run by turns. Reports the best and the median of RUNS runs, and files per second at the best.
#   bench/many_files_bench.sh [COUNTS (default "10000 100000")] [RUNS (default 5)]
#   ZENTAVO_BENCH_RAM_DIR   on a RAM disk: the inputs, and the outputs of the RAM-disk runs
#                           (default /dev/shm/zentavo-many)
#   ZENTAVO_BENCH_DISK_DIR  on the real disk: the outputs of the disk runs (default /var/tmp/zentavo-many)
#   ZENTAVO_CONVERT         the converter to time (default: build/app/zentavo-convert, built here)
set -euo pipefail
cd "$(dirname "$0")/.."

counts=${1:-10000 100000}
runs=${2:-5}
ram=${ZENTAVO_BENCH_RAM_DIR:-/dev/shm/zentavo-many}
disk=${ZENTAVO_BENCH_DISK_DIR:-/var/tmp/zentavo-many}

bash tools/install-deps.sh time python3
if [ -z "${ZENTAVO_CONVERT:-}" ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
    cmake --build build --target zentavo-convert > /dev/null
    ZENTAVO_CONVERT=$PWD/build/app/zentavo-convert
fi
convert=$ZENTAVO_CONVERT
echo "$(nproc) processors; $("$convert" --version)"

# timeRun OUTPUT_FOLDER COMMAND...: runs the command once into an emptied output folder; prints seconds.
timeRun() {
    local out=$1 timing
    shift
    rm -rf "$out"
    mkdir -p "$out"
    sync
    timing=$(mktemp)
    /usr/bin/time -f "%e" -o "$timing" "$@" > /dev/null
    tail -n 1 "$timing"
    rm -f "$timing"
}

# summary FILE_COUNT SECONDS...: the best and the median of the runs, and files per second at the best.
summary() {
    local files=$1
    shift
    printf "%s\n" "$@" | sort -n | awk -v n="$files" '{ t[NR] = $1 } END {
        median = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
        printf "%8.2f | %8.2f | %8.0f", t[1], median, n / (t[1] > 0 ? t[1] : 0.01) }'
}

# compare LABEL FILE_COUNT OUTPUT_FOLDER "NAME_A" "OPTIONS_A" "NAME_B" "OPTIONS_B" ARGUMENTS...: runs A and B
# by turns, $runs times each, so that a machine's slow spells fall on both; prints a row for each.
compare() {
    local label=$1 files=$2 out=$3 nameA=$4 optionsA=$5 nameB=$6 optionsB=$7
    shift 7
    local timesA=() timesB=() run
    for ((run = 0; run < runs; run++)); do
        # shellcheck disable=SC2086 # the options are words
        timesA+=("$(timeRun "$out" "$convert" $optionsA "$@")")
        # shellcheck disable=SC2086
        timesB+=("$(timeRun "$out" "$convert" $optionsB "$@")")
    done
    rm -rf "$out"
    printf "| %s | %-7s | %s |\n" "$label" "$nameA" "$(summary "$files" "${timesA[@]}")"
    printf "| %s | %-7s | %s |\n" "$label" "$nameB" "$(summary "$files" "${timesB[@]}")"
}

printf "| %7s | %-8s | %-9s | %-7s | %8s | %8s | %8s |\n" files layout "writes to" jobs best median "files/s"
printf "|---------|----------|-----------|---------|----------|----------|----------|\n"
for count in $counts; do
    inputs=$ram/inputs-$count
    python3 bench/make_small_files.py "$inputs" --count "$count"
    for layout in two-line table; do
        layoutOption=""
        [ $layout = table ] && layoutOption=--table
        for target in "RAM disk" disk; do
            [ "$target" = disk ] && out=$disk/out || out=$ram/out
            compare "$(printf "%7s | %-8s | %-9s" "$count" $layout "$target")" "$count" "$out" \
                1 "-q $layoutOption --jobs 1" default "-q $layoutOption" --output-dir "$out" "$inputs"
        done
    done
done

# The same 10,000 files named one by one (as a shell's wildcard names them) and as one folder.
count=10000
inputs=$ram/inputs-$count
python3 bench/make_small_files.py "$inputs" --count "$count"
echo
printf "| %-30s | %-7s | %8s | %8s | %8s |\n" "10,000 files, table, RAM disk" given best median "files/s"
printf "|--------------------------------|---------|----------|----------|----------|\n"
listed=()
folder=()
for ((run = 0; run < runs; run++)); do
    listed+=("$(cd "$inputs" && timeRun "$ram/out" "$convert" -q --table --output-dir "$ram/out" ./*.json)")
    folder+=("$(timeRun "$ram/out" "$convert" -q --table --output-dir "$ram/out" "$inputs")")
done
rm -rf "$ram/out"
printf "| %-30s | %-7s | %s |\n" "" listed "$(summary "$count" "${listed[@]}")"
printf "| %-30s | %-7s | %s |\n" "" folder "$(summary "$count" "${folder[@]}")"
