#!/usr/bin/env bash
# MIDI output against a real sequencer client where the machine has the ALSA sequencer;
# elsewhere the errors that the primitives give without one, and a note that the
# output itself was not tested (the test then counts as skipped, status 77).
set -uo pipefail
program=$1 listener=$2 dir=$3
if [[ ! -e /dev/snd/seq ]]; then
    echo "skipped: MIDI output to a sequencer client (this machine has no /dev/snd/seq)"
    expected=$'1300\n[1303 pseudo.MIDI Error: Not open [] []]\n[1303 pseudo.MIDI Error: Not open [] []]'
    actual=$("$program" --console 2>/dev/null <<'LOGO'
catch "error [ignore midiopen] show first error
catch "error [midiclose] show error
catch "error [midimessage [144 60 100]] show error
LOGO
)
    [[ "$actual" == "$expected" ]] || { echo "--- expected"; echo "$expected"; echo "--- actual"; echo "$actual"; exit 1; }
    exit 77
fi
work=$(mktemp -d)
trap 'kill $listener_pid 2>/dev/null; rm -rf "$work"' EXIT
"$listener" 10 > "$work/heard" &
listener_pid=$!
for _ in $(seq 100); do grep -q ready "$work/heard" && break; sleep 0.05; done
"$program" --console < "$dir/midi.lgo" > "$work/said" 2>&1
sleep 0.5
kill $listener_pid 2>/dev/null
status=0
diff -u "$dir/midi.out" "$work/said" || status=1
diff -u "$dir/midi.heard" "$work/heard" || status=1
exit $status
