#!/usr/bin/env bash
# Builds the FFS2 fuzz target with clang and runs it for a bounded time on a corpus seeded
# from the image descriptions in seeds/ and the inputs in regressions/.
#   tests/fuzz/run.sh [seconds]      (default 60)
# An input that crashes or hangs is left as crash-*/timeout-* in the build directory; keep
# it in regressions/ once fixed, so the replay test runs it from then on.
set -euo pipefail

seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
corpus=$build/fuzz-corpus/ffs2

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DTARNEX_FUZZ=ON >/dev/null
cmake --build "$build" -j2 --target ffs2_fuzz ffs2_image

mkdir -p "$corpus"
for seed in "$here"/seeds/*.txt; do
  "$build/bin/ffs2_image" --seed "$seed" "$corpus/seed-$(basename "$seed" .txt)"
done
find "$here/regressions" -maxdepth 1 -type f ! -name '.*' -exec cp {} "$corpus/" \;

cd "$build"
"$build/bin/ffs2_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=$((256 * 1024 + 1)) -print_final_stats=1 "$corpus"
