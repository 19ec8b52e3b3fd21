#!/usr/bin/env bash
# The second-copy rule with real processes: a second start of the same build without a
# file hands over to the running copy and ends with status 1; with a file it starts; a
# copy of the other build starts beside it.
set -euo pipefail
program=${1:?usage: second_copy.sh PROGRAM OTHER-PROGRAM}
other=${2:?usage: second_copy.sh PROGRAM OTHER-PROGRAM}
work=$(mktemp -d)
first=""
cleanup() {
    [ -n "$first" ] && kill "$first" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# The local socket lives in the temporary folder: this test's own.
export TMPDIR=$work XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen
"$program" > /dev/null 2>&1 < /dev/null &
first=$!
for _ in $(seq 100); do
    compgen -G "$work/VaziDavUvozaruMutex-*" > /dev/null && break
    sleep 0.1
done
compgen -G "$work/VaziDavUvozaruMutex-*" > /dev/null || { echo "the first copy never listened"; exit 1; }

status=0
timeout 20 "$program" > /dev/null 2>&1 < /dev/null || status=$?
[ "$status" -eq 1 ] || { echo "a second start without a file ended with $status, not 1"; exit 1; }

printf 'bye\n' > "$work/ends.lgo"
status=0
timeout 20 "$program" "$work/ends.lgo" > /dev/null 2>&1 < /dev/null || status=$?
[ "$status" -eq 0 ] || { echo "a second start with a file ended with $status"; exit 1; }

status=0
timeout 20 "$other" --screenshot "$work/other.png" > /dev/null 2>&1 < /dev/null || status=$?
[ "$status" -eq 0 ] && [ -s "$work/other.png" ] || { echo "the other build did not start beside it"; exit 1; }
kill -0 "$first" || { echo "the first copy is gone"; exit 1; }
echo "second-copy rule holds"
