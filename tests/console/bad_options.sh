#!/usr/bin/env bash
# A surface size or segment count the program cannot use ends start-up with status 2 and
# the rule it breaks on standard error; nothing of the input runs. Good values still run.
set -uo pipefail
program=${1:?usage: bad_options.sh PROGRAM}
failures=0
expect_refused() {
    local rule=$1; shift
    local output errors status
    output=$(echo 'print "ran' | "$@" 2>/dev/null); status=$?
    errors=$(echo 'print "ran' | "$@" 2>&1 >/dev/null)
    if [ "$status" -ne 2 ] || [ -n "$output" ] || [[ "$errors" != *"pseudo.Invalid Command Line: pseudo.$rule"* ]]; then
        echo "not refused as expected: $* (status $status, output '$output', errors '$errors')"
        failures=$((failures + 1))
    fi
}
sides='-W and -H take a whole number of pixels from 1 to 16384'
segments='--max-segments takes a whole number from 1 to 238609'
for option in -W99999999 -H4294967297 -W0 -Wabc -W-5 -W12x "-H 20000" -W; do
    # shellcheck disable=SC2086 # "-H 20000" is two arguments
    expect_refused "$sides" "$program" --console $option
done
for count in abc -1 0 99999999999 1e3 ""; do
    expect_refused "$segments" "$program" --console --max-segments "$count"
    expect_refused "$segments" env KESTREL_MAX_SEGMENTS="$count" "$program" --console
done
expect_refused "$segments" "$program" --console --max-segments
ok=$(echo 'print "ran' | "$program" --console -W300 -H 200 --max-segments 238609 2>&1)
[ "$ok" = ran ] || { echo "good values refused: '$ok'"; failures=$((failures + 1)); }
exit $((failures > 0))
