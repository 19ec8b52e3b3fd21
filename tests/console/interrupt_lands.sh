#!/usr/bin/env bash
# An interrupt lands at once in a program that waits, reads or loads: "Stopping..." is
# printed, nothing more of the interrupted line runs, and the next line runs as usual.
#   wait:     the line's next instruction never runs, also when wait ends the line;
#   readlist: the read ends without a line typed, and the next line is not swallowed;
#   load:     a large file stops loading, and the loading line goes no further.
set -uo pipefail
program=${1:?usage: interrupt_lands.sh PROGRAM}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Loading takes seconds even in the release build.
awk 'BEGIN { for (i = 1; i <= 600000; i++) printf "to p%d :a\nprint :a\nend\n", i }' > "$work/big.lgo"

# run NAME LINE DELAY: types `print "started` and LINE on one line, interrupts DELAY
# seconds after "started" is printed, then types a second line.
run() {
    local name=$1 line=$2 delay=$3
    mkfifo "$work/$name.in"
    "$program" --console < "$work/$name.in" > "$work/$name.out" 2>&1 &
    local pid=$!
    exec 3> "$work/$name.in"
    printf 'print "started %s\n' "$line" >&3
    for _ in $(seq 1 600); do
        grep -q started "$work/$name.out" && break
        sleep 0.05
    done
    sleep "$delay"
    kill -INT "$pid"
    sleep 0.3
    printf 'print "next\n' >&3
    exec 3>&-
    wait "$pid"
    printf 'started\npseudo.Stopping...\nnext\n' > "$work/$name.expected"
    if ! diff "$work/$name.expected" "$work/$name.out" > "$work/$name.diff"; then
        echo "FAIL: $name"; cat "$work/$name.diff"; failures=$((failures + 1))
    fi
}
run wait 'wait 600 print "after' 0.3
run wait_last 'wait 600' 0.3
run readlist 'show readlist print "after' 0.3
for delay in 0.05 0.2 0.5; do
    run "load_$delay" "load \"$work/big.lgo print \"after" "$delay"
done
exit $((failures > 0))
