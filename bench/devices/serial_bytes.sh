#!/usr/bin/env bash
# Bytes per second through a pseudo-terminal made by socat: written by `portwritearray`
# (256 bytes a call) to a far end that throws them away, and read by `portreadarray`
# from a far end that sends without pause. Usage: serial_bytes.sh KESTREL_BINARY [BYTES]
set -euo pipefail
program=${1:?usage: serial_bytes.sh KESTREL_BINARY [BYTES]}
bytes=${2:-4000000}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
calls=$((bytes / 256))

socat "pty,raw,echo=0,link=$work/out" "SYSTEM:cat > /dev/null" &
socat "pty,raw,echo=0,link=$work/in" "SYSTEM:cat /dev/zero 2>/dev/null" &
for _ in $(seq 100); do [[ -e "$work/out" && -e "$work/in" ]] && break; sleep 0.05; done

"$program" --console <<LOGO | grep -v defined
to rate :bytes :elapsed
if :elapsed < 1 [make "elapsed 1]
output int (:bytes * 1000 / :elapsed)
end
make "block array 256
repeat 256 [setitem repcount :block repcount]
portopen "$work/out
make "start timemilli
make "failed 0
repeat $calls [if 0 = portwritearray 256 :block [make "failed :failed + 1]]
portflush 0
make "elapsed timemilli - :start
portclose
print (sentence "written: 256 * $calls "bytes "in :elapsed "ms rate 256 * $calls :elapsed "bytes/s "failed "calls: :failed)
portopen "$work/in
make "got 0
make "start timemilli
while [:got < 256 * $calls] [make "got :got + portreadarray 256 :block]
make "elapsed timemilli - :start
portclose
print (sentence "read: :got "bytes "in :elapsed "ms rate :got :elapsed "bytes/s)
LOGO
