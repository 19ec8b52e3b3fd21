# Sixty peers connect at once; one is taken, the others are turned away, and the
# receiving program holds no more than a few descriptors while it happens.
for i in $(seq 60); do
    { printf 'intruder %d\0' "$i"; sleep 1; } | socat -u - "TCP:127.0.0.1:$1" 2>/dev/null &
done
sleep 0.5
descriptors=$(ls "/proc/$SERVER_PID/fd" | wc -l)
wait
echo "receiver descriptors during the flood: $descriptors"
(( descriptors < 30 )) || { echo "the receiver held $descriptors descriptors"; exit 1; }
