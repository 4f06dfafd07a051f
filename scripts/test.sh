#!/usr/bin/env bash
# Sets up the machine and runs every check, the full test suite last so its
# summary closes the output: the workbook readers' fuzz targets for a short,
# fixed total time under AddressSanitizer and UBSan; the store and dispatch tests
# under ThreadSanitizer; then everything built with warnings as errors and
# every test; then the Windows build and its tests under Wine
# (scripts/test-windows.sh), which TABRIVO_WINDOWS_TESTS=0 leaves out. Exits
# non-zero when any step or test fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Also installs the npm packages of the pages and of the browser tests.
bash scripts/setup.sh
# shellcheck source=scripts/compiler_cache.sh
source scripts/compiler_cache.sh

bash fuzz/run_fuzz.sh "${TABRIVO_FUZZ_SECONDS:-60}"

cmake --preset tsan
cmake --build --preset tsan --target tabrivo store_tests app_tests
ctest --preset tsan -L '^(store|app)$'

cmake --preset ci
cmake --build --preset ci
ctest --preset ci

# After the suite: the Windows tests compare tabrivo.exe with this build.
if [[ "${TABRIVO_WINDOWS_TESTS:-1}" != 0 ]]; then
  TABRIVO_LINUX_TABRIVO=build/ci/src/app/tabrivo bash scripts/test-windows.sh
fi
