#!/usr/bin/env bash
# The start-up steps in order: perspective mode (-P), then the start-up script beside the
# program, then the file named on the command line; a missing file is reported and the
# run goes on. The program is copied beside a script of the test's own.
set -uo pipefail
program=${1:?usage: startup_order.sh PROGRAM}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/kestrel"
printf 'setpitch 30 print pitch\nprint "script\n' >"$work/startup.logoscript"
printf 'print "file\n' >"$work/named.lgo"
out=$(printf 'print "typed\n' | "$work/kestrel" --console -P "$work/named.lgo" 2>&1)
expected=$'30\nscript\nfile\ntyped'
if [ "$out" != "$expected" ]; then
    echo "FAIL: -P with a file gave '$out', not '$expected'"
    exit 1
fi
out=$(printf 'print "typed\n' | "$work/kestrel" --console "$work/missing.lgo" 2>&1)
expected=$'0\nscript\npseudo.Unable to open file: '"$work/missing.lgo"$'\ntyped'
if [ "$out" != "$expected" ]; then
    echo "FAIL: a missing file gave '$out', not '$expected'"
    exit 1
fi
