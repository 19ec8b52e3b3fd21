#!/usr/bin/env bash
# Values per second between two console programs over the loopback: a receiver that
# takes every value in its receive callback (parsing it, as `netacceptreceivevalue`
# does), and a sender that sends as fast as the connection takes them. Reports the
# receiver's rate for small lists and for lists of about 100 KB in printed form.
# Usage: network_values.sh KESTREL_BINARY [SMALL_COUNT] [LARGE_COUNT]
set -euo pipefail
program=${1:?usage: network_values.sh KESTREL_BINARY [SMALL_COUNT] [LARGE_COUNT]}
small=${2:-20000} large=${3:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_pair() { # count value-expression label
    local count=$1 value=$2 label=$3 port=$((20000 + RANDOM % 40000))
    cat > "$work/receiver.lgo" <<LOGO
to onready
if not :listening [make "listening "true print "listening]
end
to onvalue
if :n = 0 [make "start timemilli]
make "n :n + 1
make "last count netacceptreceivevalue
end
make "listening "false
make "n 0
netstartup
ignore netaccepton $port [onready] [onvalue]
to waitall :count
repeat 100000 [if :n >= :count [stop] wait 1]
end
to report :label
localmake "elapsed timemilli - :start
if :elapsed < 1 [make "elapsed 1]
print (sentence :label :n "values "in :elapsed "ms int (:n * 1000 / :elapsed) "values/s "last "count :last)
end
waitall $count
report [$label:]
LOGO
    cat > "$work/sender.lgo" <<LOGO
to biglist :n
localmake "list []
repeat :n [make "list fput "abcdefghi :list]
output :list
end
to sendall :n :value
localmake "sent 0
while [:sent < :n] [ifelse netconnectsendvalue :value [make "sent :sent + 1] [eventcheck]]
end
make "ready 0
netstartup
ignore netconnecton "127.0.0.1 $port [make "ready :ready + 1] []
to waitready
repeat 1000 [if :ready > 1 [stop] wait 1]
end
waitready
sendall $count $value
LOGO
    "$program" --console < "$work/receiver.lgo" > "$work/receiver.out" &
    local receiver=$!
    for _ in $(seq 200); do grep -q listening "$work/receiver.out" 2>/dev/null && break; sleep 0.05; done
    "$program" --console < "$work/sender.lgo" > /dev/null
    wait $receiver
    grep -v listening "$work/receiver.out" | grep -v defined
}

run_pair "$small" "[a small list 42]" "small lists"
run_pair "$large" "biglist 10000" "100 KB lists"
