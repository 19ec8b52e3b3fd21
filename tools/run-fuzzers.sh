#!/usr/bin/env bash
# Runs each libFuzzer target of the fuzz preset for a while (default 180 seconds each,
# all at once), from a corpus of the test fixtures. Crash inputs land in the working
# folder (crash-*); keep the ones that found a fault under tests/fuzz/crashes/TARGET/.
# Usage: tools/run-fuzzers.sh [seconds] [corpus folder]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-180}
corpus=${2:-$(mktemp -d)}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
mkdir -p "$corpus"/{bmp,gif,load}
cp tests/logo/*/*.lgo "$corpus/load/"
cp tests/fuzz/seeds/bmp/* "$corpus/bmp/"
cp tests/fuzz/seeds/gif/* "$corpus/gif/"
for crashes in tests/fuzz/crashes/*/; do
    [ -d "$crashes" ] && cp "$crashes"* "$corpus/$(basename "$crashes")/" 2>/dev/null || true
done
# Loaded text lives in text blocks that nodes reach by 32-bit handles, which the leak
# check cannot follow: for workspace load it would report every word still in use.
for target in bmp gif load; do
    leaks=1
    [ "$target" = load ] && leaks=0
    ASAN_OPTIONS=detect_leaks=$leaks build/fuzz/tests/fuzz/fuzz_$target \
        -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=4096 \
        "$corpus/$target" >"$corpus/$target.log" 2>&1 &
done
wait
tail -n 3 "$corpus"/*.log
