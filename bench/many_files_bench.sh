#!/usr/bin/env bash
# Times whole runs of zentavo-convert over many small seeded JSON files (bench/make_small_files.py), in
# both layouts, one file at a time (--jobs 1) and with the default jobs (one per processor), writing to a
# RAM disk and to the real disk; then one folder argument against the same files listed. Each run writes
# into a fresh, empty output folder (made and synced before the clock starts). Reports the best of RUNS
# runs: seconds and files per second.
#   bench/many_files_bench.sh [COUNTS (default "10000 100000")] [RUNS (default 3)]
#   ZENTAVO_BENCH_RAM_DIR   on a RAM disk: the inputs, and the outputs of the RAM-disk runs
#                           (default /dev/shm/zentavo-many)
#   ZENTAVO_BENCH_DISK_DIR  on the real disk: the outputs of the disk runs (default /var/tmp/zentavo-many)
#   ZENTAVO_CONVERT         the converter to time (default: build/app/zentavo-convert, built here)
set -euo pipefail
cd "$(dirname "$0")/.."

counts=${1:-10000 100000}
runs=${2:-3}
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

# best OUTPUT_FOLDER FILE_COUNT COMMAND...: runs the command $runs times, each into an emptied output
# folder; prints the best time and files per second.
best() {
    local out=$1 files=$2
    shift 2
    local fastest="" timing seconds
    timing=$(mktemp)
    for ((run = 0; run < runs; run++)); do
        rm -rf "$out"
        mkdir -p "$out"
        sync
        /usr/bin/time -f "%e" -o "$timing" "$@" > /dev/null
        seconds=$(tail -n 1 "$timing")
        if [ -z "$fastest" ] || awk -v a="$seconds" -v b="$fastest" 'BEGIN { exit !(a < b) }'; then fastest=$seconds; fi
    done
    rm -f "$timing" && rm -rf "$out"
    awk -v s="$fastest" -v n="$files" 'BEGIN { printf "%8.2f | %8.0f", s, n / (s > 0 ? s : 0.01) }'
}

printf "| %7s | %-8s | %-9s | %-7s | %8s | %8s |\n" files layout "writes to" jobs seconds "files/s"
printf "|---------|----------|-----------|---------|----------|----------|\n"
for count in $counts; do
    inputs=$ram/inputs-$count
    python3 bench/make_small_files.py "$inputs" --count "$count"
    for layout in two-line table; do
        options=(-q)
        [ $layout = table ] && options+=(--table)
        for target in "RAM disk" disk; do
            [ "$target" = disk ] && out=$disk/out || out=$ram/out
            for jobs in 1 default; do
                jobOptions=()
                [ $jobs = 1 ] && jobOptions=(--jobs 1)
                printf "| %7s | %-8s | %-9s | %-7s | %s |\n" "$count" $layout "$target" $jobs \
                    "$(best "$out" "$count" "$convert" "${options[@]}" "${jobOptions[@]}" --output-dir "$out" "$inputs")"
            done
        done
    done
done

# The same 10,000 files named one by one (as a shell's wildcard names them) and as one folder.
count=10000
inputs=$ram/inputs-$count
python3 bench/make_small_files.py "$inputs" --count "$count"
echo
printf "| %-24s | %8s | %8s |\n" "10,000 files, table, RAM disk" seconds "files/s"
printf "|--------------------------|----------|----------|\n"
printf "| %-24s | %s |\n" "listed" "$(cd "$inputs" && best "$ram/out" "$count" "$convert" -q --table --output-dir "$ram/out" ./*.json)"
printf "| %-24s | %s |\n" "one folder argument" "$(best "$ram/out" "$count" "$convert" -q --table --output-dir "$ram/out" "$inputs")"
