#!/usr/bin/env bash
# docs/unbuilt-primitives.md must list exactly the primitives the program lacks.
set -euo pipefail
program=${1:?}
doc=${2:?}
diff <(grep '^- `' "$doc" | sed 's/^- `//; s/`$//') <("$program" --list-unbuilt) \
    || { echo "docs/unbuilt-primitives.md is out of date: run tools/update-unbuilt-list.sh"; exit 1; }
