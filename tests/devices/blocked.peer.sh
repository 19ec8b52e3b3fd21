# A peer that reads nothing for two seconds, so that the sender's buffers fill and its
# sends answer false; then it reads everything and checks that every value the sender
# counted as sent arrived whole.
received=$(socat -u "TCP:127.0.0.1:$1" - | { sleep 2; tr -cd '\000' | wc -c; })
sent=$(cat "$WORK/sent")
echo "messages sent: $sent, received: $received"
[[ "$received" == "$sent" ]]
