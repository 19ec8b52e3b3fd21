#!/usr/bin/env bash
# Installs what is missing, builds the debug and the sanitizer configurations and runs
# every test in both.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
for preset in debug asan-ubsan; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
