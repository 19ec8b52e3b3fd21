#!/usr/bin/env bash
# How the desktop program ends: `bye` from a file closes through the exit check with
# status 0; a throw of "system" ends at once with status 1, also while a workspace has
# unsaved changes, and asks nothing.
set -euo pipefail
program=${1:?usage: ending.sh PROGRAM}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen
printf 'print "bye\nbye\n' > "$work/bye.lgo"
printf 'to kept\nend\nthrow "system\n' > "$work/system.lgo"
status=0
timeout 20 "$program" "$work/bye.lgo" > /dev/null 2>&1 < /dev/null || status=$?
[ "$status" -eq 0 ] || { echo "bye ended with $status"; exit 1; }
status=0
timeout 20 "$program" "$work/system.lgo" > /dev/null 2>&1 < /dev/null || status=$?
[ "$status" -eq 1 ] || { echo "a throw of system ended with $status, not 1"; exit 1; }
echo "both ways out end as they should"
