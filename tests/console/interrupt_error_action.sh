#!/usr/bin/env bash
# An error action that never answers an acceptable input retries for ever; an interrupt
# still stops it (with the error the halted error action leaves), and the next line runs.
set -euo pipefail
program=${1:?usage: interrupt_error_action.sh PROGRAM}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/input"
"$program" --console < "$work/input" > "$work/output" &
pid=$!
exec 3> "$work/input"
printf 'make "erract [ "bad ]\nprint and "true "maybe\n' >&3
sleep 0.5
kill -INT "$pid"
sleep 0.3
printf 'make "erract []\nprint "after\n' >&3
exec 3>&-
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    echo "the retrying line was not stopped"
    exit 1
fi
wait "$pid"
[ "$(wc -l < "$work/output")" -eq 2 ] && [ "$(tail -n 1 "$work/output")" = after ] || {
    echo "the retrying line was not stopped:"
    cat "$work/output"
    exit 1
}
