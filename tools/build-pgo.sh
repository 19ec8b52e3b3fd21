#!/usr/bin/env bash
# Builds the release programs with profile-guided optimisation into build/release-pgo:
# an instrumented build runs the Logo benchmarks of bench/logo as its training, then the
# programs are rebuilt with what it recorded. The result behaves exactly as the release
# build; it is only laid out for the interpreter's hot paths.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
dir=build/release-pgo
rm -rf "$dir/profile"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTREL_PROFILE=generate >/dev/null
cmake --build "$dir" --target kestrel-9999 kestrel-1049
training=$(mktemp -d)
trap 'rm -rf "$training"' EXIT
for script in bench/logo/*.lgo; do
    (cd "$training" && "$OLDPWD/$dir/kestrel-9999" --console "$OLDPWD/$script" </dev/null >/dev/null 2>&1) || true
done
cmake -S . -B "$dir" -DKESTREL_PROFILE=use >/dev/null
cmake --build "$dir" --target kestrel-9999 kestrel-1049
echo "built $dir/kestrel-9999 and $dir/kestrel-1049"
