#!/usr/bin/env bash
# Installs what the build needs, builds the program and runs it on the sample family file.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-release"

"$top/tools/setup-debian.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVORAN_TESTS=OFF -DKELVORAN_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)" --target kelvoran

sample="$build/dododiro.kvx"
if [ -f "$sample" ]; then
  exec "$build/kelvoran" "$sample"
fi
exec "$build/kelvoran"
