#!/usr/bin/env bash
# Builds and runs every test: a formatting check of the C++ files, short fuzz runs of the JSON reader and
# the records table, the test suite in a release build, and the test suite again under AddressSanitizer
# and UndefinedBehaviorSanitizer.
#   ZENTAVO_FUZZ_SECONDS (default 10 for each target; 0 skips the fuzz runs)
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh clang clang-format libclang-rt-14-dev xvfb xauth python3 desktop-file-utils appstream parallel
jobs=$(nproc)
fuzz_seconds=${ZENTAVO_FUZZ_SECONDS:-10}

echo "== Formatting (.clang-format)"
# Every C++ file as the repository's .clang-format lays it out; `clang-format -i FILE` mends one.
if [ -d .git ]; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
else
    find . -path ./build -prune -o -path './build-*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
        xargs -0 clang-format --dry-run --Werror
fi

if [ "$fuzz_seconds" -gt 0 ]; then
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DZENTAVO_FUZZ=ON -DZENTAVO_TESTS=OFF > /dev/null
    cmake --build build-fuzz --parallel "$jobs" --target fuzz_json fuzz_table fuzz_check
    # fuzz TARGET SEEDS...: runs one target for the set time from a fresh corpus.
    fuzz() {
        local target=$1 corpus
        shift
        corpus=$(mktemp -d)
        build-fuzz/fuzz/"$target" -max_total_time="$fuzz_seconds" -max_len=4096 -timeout=10 -print_final_stats=0 \
            "$corpus" "$@" 2>&1 | tail -n 2
        rm -rf "$corpus"
    }
    echo "== Fuzzing the JSON reader for ${fuzz_seconds}s"
    fuzz fuzz_json fuzz/seeds tests/data/json
    echo "== Fuzzing the records table for ${fuzz_seconds}s"
    fuzz fuzz_table fuzz/table-seeds
    echo "== Fuzzing the two-line layout's strict check for ${fuzz_seconds}s"
    fuzz fuzz_check fuzz/seeds tests/data/json
fi

echo "== Release build (no warning passes) and tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTAVO_BENCHMARKS=ON -DZENTAVO_WERROR=ON > /dev/null
cmake --build build --parallel "$jobs"
ctest --test-dir build --output-on-failure --parallel "$jobs"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer build and tests"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTAVO_SANITIZE=ON > /dev/null
cmake --build build-sanitize --parallel "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-sanitize --output-on-failure --parallel "$jobs"
