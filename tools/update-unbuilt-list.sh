#!/usr/bin/env bash
# Rewrites docs/unbuilt-primitives.md from the program itself.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/debug/kestrel-9999}
{
    echo "# Primitives not built yet"
    echo
    echo "Each of these is installed with its input counts; calling one raises the error"
    echo "\"NAME is not built yet\". Regenerate this list with \`tools/update-unbuilt-list.sh\`;"
    echo "the test \`docs/unbuilt-list\` fails while it is out of date."
    echo
    "$program" --list-unbuilt | sed 's/^/- `/; s/$/`/'
} > docs/unbuilt-primitives.md
