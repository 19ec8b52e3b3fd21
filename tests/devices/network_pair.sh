#!/usr/bin/env bash
# Runs a network test between two real processes on 127.0.0.1: NAME.server.lgo in one
# console program, and either NAME.client.lgo in a second one or NAME.peer.sh (a raw
# peer made of shell tools) against it. @PORT@ in the scripts is a free port, @WORK@ a
# scratch folder the programs and the peer share (WORK for the peer). The server
# prints a line "listening" once its side is on; the peer starts after that. Each
# program's standard output must equal its NAME.*.out; NAME.server.err, when present,
# must equal the server's standard error.
# A fourth argument names another program for both sides (the Russian build).
set -uo pipefail
program=$1 dir=$2 name=$3
[[ $# -ge 4 ]] && program=$4
work=$(mktemp -d)
trap 'kill $server_pid 2>/dev/null; rm -rf "$work"' EXIT

free_port() {
    local port
    for _ in $(seq 50); do
        port=$((20000 + RANDOM % 40000))
        grep -qi ":$(printf '%04X' "$port") " /proc/net/tcp /proc/net/tcp6 2>/dev/null ||
            { echo "$port"; return; }
    done
    return 1
}
port=$(free_port) || { echo "no free port"; exit 1; }
export PORT=$port

sed "s/@PORT@/$port/g; s|@WORK@|$work|g" "$dir/$name.server.lgo" > "$work/server.lgo"
"$program" --console < "$work/server.lgo" > "$work/server.out" 2> "$work/server.err" &
server_pid=$!
for _ in $(seq 1200); do
    grep -q '^listening$' "$work/server.out" 2>/dev/null && break
    kill -0 $server_pid 2>/dev/null || break
    sleep 0.05
done
if ! grep -q '^listening$' "$work/server.out"; then
    echo "the server never said it was listening on port $port"
    cat "$work/server.out" "$work/server.err"
    exit 1
fi

status=0
if [[ -f "$dir/$name.client.lgo" ]]; then
    sed "s/@PORT@/$port/g" "$dir/$name.client.lgo" > "$work/client.lgo"
    timeout 100 "$program" --console < "$work/client.lgo" > "$work/client.out" 2> "$work/client.err"
    if ! diff -u "$dir/$name.client.out" "$work/client.out"; then
        echo "--- client stderr"; cat "$work/client.err"; status=1
    fi
else
    SERVER_PID=$server_pid WORK=$work timeout 100 bash "$dir/$name.peer.sh" "$port" || status=1
fi

timeout 100 tail --pid=$server_pid -f /dev/null
if ! diff -u "$dir/$name.server.out" "$work/server.out"; then
    echo "--- server stderr"; cat "$work/server.err"; status=1
fi
for errors in "$work/server.err" "$work/client.err"; do
    if [[ -f "$errors" ]] && grep -qE 'Sanitizer|runtime error' "$errors"; then
        echo "--- $(basename "$errors")"; cat "$errors"; status=1
    fi
done
if [[ -f "$dir/$name.server.err" ]] && ! diff -u "$dir/$name.server.err" "$work/server.err"; then
    status=1
fi
exit $status
