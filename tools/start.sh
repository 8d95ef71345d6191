#!/usr/bin/env bash
# Builds the program and starts it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTAVO_BENCHMARKS=ON > /dev/null
cmake --build build --parallel "$(nproc)"
exec build/bench/bench_json "$@"
