# Sends values in small pieces with pauses between them, so that they arrive in many
# segments, two in one piece, text that must not run, text that does not parse, and
# ends in the middle of a message.
{
    printf 'hel'; sleep 0.2
    printf 'lo wor'; sleep 0.2
    printf 'ld\0two\0thr'; sleep 0.2
    printf 'ee\0print "pwned\0'; sleep 0.2
    printf ']] [a { b\0'; sleep 0.2
    printf 'cut off in the mid'; sleep 0.2
} | socat -u - "TCP:127.0.0.1:$1"
