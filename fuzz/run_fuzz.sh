#!/bin/sh
# Builds the fuzz targets with clang and runs each for a fixed time
# (seconds, default 60) under ASan and UBSan. Exit status is non-zero when a
# target finds a crash, a leak, a hang or undefined behaviour.
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"
cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j2 --target xlsx_fuzz xls_fuzz
for format in xlsx xls; do
  mkdir -p "$build/corpus-$format"
  "$build/${format}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "$build/corpus-$format" "$root/fuzz/corpus/$format"
done
