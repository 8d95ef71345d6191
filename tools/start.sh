#!/usr/bin/env bash
# Builds the program and starts its window. (The command-line converter is build/app/zentavo-convert.)
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build --parallel "$(nproc)"
exec build/app/zentavo "$@"
