#!/usr/bin/env bash
# Installs what is missing, builds the release programs and starts kestrel, the
# everyday English program.
# Arguments are passed to the program (for example: --console file.lgo).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/kestrel "$@"
