#!/bin/sh
# Builds the fuzz targets with clang and runs them for a fixed total time
# (seconds, default 60, shared equally among the targets) under ASan and UBSan. Exit status is non-zero when a
# target finds a crash, a leak, a hang or undefined behaviour. The mutations
# follow a fixed seed (TABRIVO_FUZZ_SEED, default 1), so a tree that passed
# passes again instead of failing on whatever a new random walk meets first;
# TABRIVO_FUZZ_SEED=0 draws a new seed each run, for exploring.
set -eu
seconds=${1:-60}
seed=${TABRIVO_FUZZ_SEED:-1}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"
cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
formats="xlsx xls csv spreadsheet_ml html"
count=$(echo $formats | wc -w)
each=$(( seconds / count > 0 ? seconds / count : 1 ))
targets=""
for format in $formats; do targets="$targets ${format}_fuzz"; done
# shellcheck disable=SC2086
cmake --build "$build" -j2 --target $targets
for format in $formats; do
  mkdir -p "$build/corpus-$format"
  "$build/${format}_fuzz" -seed="$seed" -max_total_time="$each" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "$build/corpus-$format" "$root/fuzz/corpus/$format"
done
