#!/usr/bin/env bash
# Sets up the machine, builds the program and runs the bundled demo job on
# the sample exports, printing every reply and event.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh
cmake --preset release
cmake --build --preset release --target tabrivo

./build/release/src/app/tabrivo script samples/demo.jsonl
