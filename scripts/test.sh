#!/usr/bin/env bash
# Sets up the machine, builds everything with warnings as errors and runs
# every test; then the store and dispatch tests again under ThreadSanitizer.
# Exits non-zero when any step or test fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh

cmake --preset ci
cmake --build --preset ci
ctest --preset ci

cmake --preset tsan
cmake --build --preset tsan --target tabrivo store_tests app_tests
ctest --preset tsan -L '^(store|app)$'
