#!/usr/bin/env bash
# Builds the program and starts it. Until the window exists this is the command-line converter:
#   tools/start.sh [--delimiter TEXT] [--output-dir DIR] FILE...   (no arguments: its help)
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build --parallel "$(nproc)"
if [ $# -eq 0 ]; then
    exec build/app/zentavo-convert --help
fi
exec build/app/zentavo-convert "$@"
