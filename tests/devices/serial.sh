#!/usr/bin/env bash
# The serial port primitives through a pseudo-terminal made by socat, whose other end
# echoes every byte back and records it: serial.lgo (with @PORT@ the terminal's path)
# must print serial.out, and the bytes recorded must be those of serial.heard.
set -uo pipefail
program=$1 dir=$2
work=$(mktemp -d)
trap 'kill $socat_pid 2>/dev/null; rm -rf "$work"' EXIT
socat "pty,raw,echo=0,link=$work/port" "SYSTEM:tee $work/heard" &
socat_pid=$!
for _ in $(seq 100); do [[ -e "$work/port" ]] && break; sleep 0.05; done
[[ -e "$work/port" ]] || { echo "socat made no pseudo-terminal"; exit 1; }
sed "s|@PORT@|$work/port|g" "$dir/serial.lgo" > "$work/serial.lgo"
status=0
"$program" --console < "$work/serial.lgo" > "$work/said" 2> "$work/errors"
diff -u "$dir/serial.out" "$work/said" || status=1
grep '^pseudo\.' "$work/errors" | diff -u "$dir/serial.err" - || status=1
od -An -tu1 -v -w16 "$work/heard" | diff -u "$dir/serial.heard" - || status=1
exit $status
