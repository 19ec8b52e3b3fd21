#!/usr/bin/env bash
# Files that cannot be written are reported, and what was there survives:
# - `save` and --picture into a device write into it (a device of the test's own, never
#   one of the system's) and leave the device in place;
# - --picture that fails part-way (a file-size limit) keeps the old picture, leaves no
#   temporary file and ends with a non-zero status; a good run writes the picture;
# - `save` over a read-only file refuses with the system's reason and keeps the file.
#   Permission bits do not stop root, so as root that part runs as the user nobody.
set -uo pipefail
program=${1:?usage: file_failures.sh PROGRAM}
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if [ "$(id -u)" -eq 0 ]; then
    mknod "$work/full" c 1 7 && chmod 666 "$work/full"
    out=$(printf 'make "kept [a b]\nsave "%s\n' "$work/full" | "$program" --console 2>&1)
    [ -c "$work/full" ] || fail "save replaced the device with a file"
    [[ "$out" == *"pseudo.Could not open file: No space left on device"* ]] ||
        fail "save into a full device: '$out'"
    echo 'fd 10' | "$program" --console --picture "$work/full" 2>/dev/null
    status=$?
    [ -c "$work/full" ] || fail "--picture replaced the device with a file"
    [ "$status" -ne 0 ] || fail "--picture into a full device ended with status 0"
else
    echo "skipped: device nodes of the test's own need root"
fi

echo 'fd 10' | "$program" --console --picture "$work/old.bmp" -W20 -H20 ||
    fail "a good --picture run failed"
[ "$(head -c 2 "$work/old.bmp")" = BM ] || fail "--picture wrote no bitmap"
cp "$work/old.bmp" "$work/expected.bmp"
# A 1000 x 1000 picture needs 3 MB; a limit of 64 kB makes the write fail part-way.
(
    trap '' XFSZ
    ulimit -f 64
    echo 'fd 100' | "$program" --console --picture "$work/old.bmp" 2>"$work/errors"
)
status=$?
[ "$status" -ne 0 ] || fail "--picture beyond the size limit ended with status 0"
cmp -s "$work/old.bmp" "$work/expected.bmp" || fail "the old picture was damaged"
grep -q "pseudo.Could not write the picture file" "$work/errors" || fail "no message: $(cat "$work/errors")"
leftovers=$(find "$work" -name '*.tmp')
[ -z "$leftovers" ] || fail "temporary files left: $leftovers"

as_user() { if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; else "$@"; fi; }
if [ "$(id -u)" -eq 0 ] && ! command -v setpriv >/dev/null; then
    echo "skipped: read-only save (running as root without setpriv)"
else
    mkdir "$work/shared" && chmod 777 "$work/shared"
    echo 'make "old 1' > "$work/shared/ws.lgo"
    chmod 444 "$work/shared/ws.lgo"
    out=$(printf 'make "new 2\nsave "%s\nopenwrite "%s\n' "$work/shared/ws.lgo" "$work/shared/ws.lgo" |
        as_user "$program" --console 2>&1)
    expected="pseudo.File system error: pseudo.Could not open file: Permission denied"
    [ "$(grep -c "$expected" <<<"$out")" -eq 2 ] || fail "read-only save and openwrite: '$out'"
    [ "$(cat "$work/shared/ws.lgo")" = 'make "old 1' ] || fail "the read-only file was replaced"
fi
exit $((failures > 0))
