#!/usr/bin/env bash
# Sets up the machine, builds the program and converts the bundled sample
# exports of one balance style with its batch job. The import workbook and
# its run record go to samples/output/two-columns/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh
# shellcheck source=scripts/compiler_cache.sh
source scripts/compiler_cache.sh
cmake --preset release
cmake --build --preset release --target tabrivo

mkdir -p samples/output/two-columns
./build/release/src/app/tabrivo convert samples/jobs/two-columns.json --overwrite
