#!/usr/bin/env bash
# Installs what is missing, builds the debug and the sanitizer configurations and runs
# every test in both; then builds the release configuration, the one users run, and
# runs the Logo scripts and the console tests against it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
for preset in debug asan-ubsan; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
cmake --preset release >/dev/null
cmake --build --preset release
ctest --preset release -R '^(logo|console)/'
