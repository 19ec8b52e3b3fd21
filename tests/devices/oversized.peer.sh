# Sends 64 MB without a NUL, then proper messages, and checks, while the receiving
# program still runs, that its memory grew by far less than the 64 MB.
hwm() { awk '/^VmHWM/ {print $2}' "/proc/$SERVER_PID/status"; }
before=$(hwm)
marker=$(mktemp)
{
    head -c 67108864 /dev/zero | tr '\0' 'a'
    printf '\0after\0'
    sleep 1
    hwm > "$marker"
    printf 'last\0'
} | socat -u - "TCP:127.0.0.1:$1"
after=$(cat "$marker")
rm -f "$marker"
[[ -n "$before" && -n "$after" ]] || { echo "no reading of the receiver's memory"; exit 1; }
grown=$((after - before))
echo "receiver peak resident memory grew by ${grown} kB"
# One message may take up to 16 MB; a receiver that kept the whole 64 MB fails.
if (( grown > 40000 )); then
    echo "the receiver held ${grown} kB more than before"
    exit 1
fi
