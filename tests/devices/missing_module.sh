#!/usr/bin/env bash
# A copy of the program whose device module cannot be loaded (a file of that name that
# is no module): every primitive that needs the module says so and stops the line, the
# rest of the program runs on, and it ends normally.
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/"
echo "not a module" > "$work/libkestrel-devices.so"
copy="$work/$(basename "$program")"
"$copy" --console > "$work/out" 2> "$work/err" <<'LOGO'
settimer 1 10 [print "tick]
print "after
netstartup
portopen "ttyS0
print 1 + 2
LOGO
status=$?
expected_out=$'pseudo.Stopping...\nafter\npseudo.Stopping...\npseudo.Stopping...\n3'
box="pseudo.Error: pseudo.The device module is missing"
expected_err="$box"$'\n'"$box"$'\n'"$box"
fail=0
[[ $status -eq 0 ]] || { echo "status $status"; fail=1; }
[[ "$(cat "$work/out")" == "$expected_out" ]] || { echo "--- out"; cat "$work/out"; fail=1; }
[[ "$(cat "$work/err")" == "$expected_err" ]] || { echo "--- err"; cat "$work/err"; fail=1; }
exit $fail
