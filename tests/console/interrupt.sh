#!/usr/bin/env bash
# An interrupt stops a runaway loop with "Stopping..." and the next line still runs;
# two interrupts while nothing runs end the program.
set -euo pipefail
program=${1:?usage: interrupt.sh PROGRAM}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/input"
"$program" --console < "$work/input" > "$work/output" &
pid=$!
exec 3> "$work/input"
echo 'forever [yield]' >&3
sleep 0.5
kill -INT "$pid"
sleep 0.3
echo 'print "after' >&3
sleep 0.3
kill -INT "$pid"
sleep 0.1
kill -INT "$pid"
status=0
wait "$pid" || status=$?
exec 3>&-
printf 'pseudo.Stopping...\nafter\n' > "$work/expected"
diff "$work/expected" "$work/output"
[ "$status" -ne 0 ] || { echo "the program did not end on two idle interrupts"; exit 1; }
