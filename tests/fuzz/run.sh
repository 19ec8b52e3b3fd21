#!/usr/bin/env bash
# Builds the fuzz target (the fuzz preset: clang-14, libFuzzer, address and
# undefined-behaviour sanitizers) and fuzzes one console line for SECONDS (default 180),
# starting from the corpus here. It runs in a scratch directory, where new corpus entries
# and any crashing input (crash-*, timeout-*, oom-*) are kept; its path is printed at the
# end. Not part of CI.
#     bash tests/fuzz/run.sh [SECONDS] [extra libFuzzer options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-180}
shift || true
(cd "$root" && cmake --preset fuzz >/dev/null && cmake --build --preset fuzz) >&2
scratch=$(mktemp -d /tmp/kestrel-fuzz.XXXXXX)
mkdir "$scratch/corpus"
cp "$root"/tests/fuzz/corpus/* "$scratch/corpus/"
cd "$scratch"
# Leaks are not findings here: a fatal error ends the program mid-line, as it would.
status=0
ASAN_OPTIONS=detect_leaks=0 "$root/build/fuzz/tests/fuzz/console_line_fuzzer" \
    -max_len=4096 -timeout=20 -rss_limit_mb=4096 -max_total_time="$seconds" \
    -print_final_stats=1 -dict="$root/tests/fuzz/logo.dict" "$@" corpus || status=$?
echo "fuzzing results in $scratch" >&2
exit $status
