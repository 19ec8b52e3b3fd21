#!/usr/bin/env bash
# Runs the shared Logo benchmarks side by side with CPython and the C++ floors.
set -euo pipefail
binary=${1:?usage: run_logo_benchmarks.sh KESTREL_BINARY}
here=$(cd "$(dirname "$0")" && pwd)
shared="$here/../../shared/bench"
if [ -x "$shared/compare.sh" ]; then
    bash "$shared/compare.sh" "$binary"
else
    echo "shared benchmarks not found at $shared" >&2
fi
