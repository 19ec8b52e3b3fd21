#!/usr/bin/env bash
# Installs what is missing, builds the release programs and starts kestrel, the
# everyday English program.
# Arguments are passed to the program (for example: --console file.lgo); file names are
# taken from the directory the command was given in. Everything the set-up and the build
# print goes to standard error, so that standard output holds the program's output alone:
#     bash tools/run.sh --console < in.lgo > out.txt
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
(
    cd "$root"
    bash tools/deps.sh
    cmake --preset release >/dev/null
    cmake --build --preset release
) >&2
exec "$root/build/release/kestrel" "$@"
