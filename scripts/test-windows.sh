#!/usr/bin/env bash
# The Windows build and its tests under Wine: the libraries (cached),
# tabrivo.exe and its unit tests, conversions and command lines compared
# with the Linux build's, the browser mode driven by Chromium, and the
# installer. scripts/test.sh runs it after the Linux suite unless
# TABRIVO_WINDOWS_TESTS=0; alone:
#
#   bash scripts/test-windows.sh         (needs the Linux release build, or
#                                         TABRIVO_LINUX_TABRIVO naming one)
#
# The libraries are built once into ~/.cache/tabrivo/mingw-<key>
# (scripts/windows/build-libraries.sh); later runs reuse them.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# shellcheck source=scripts/compiler_cache.sh
source scripts/compiler_cache.sh
prefix="$(bash scripts/windows/build-libraries.sh | tail -n 1)"
export TABRIVO_WINDOWS_PREFIX="$prefix"

# Wine keeps its own Windows folder; a fresh one per run, outside the clone,
# so no earlier run's files are seen.
export WINEPREFIX="${TABRIVO_WINEPREFIX:-$(mktemp -d)/wine}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wineboot --init >/dev/null 2>&1 || true

npm ci --prefix web --no-audit --no-fund >/dev/null
cmake --preset windows-release
nice -n 10 cmake --build --preset windows-release
ctest --preset windows-release

exe=build/windows-release/src/app/tabrivo.exe
wine "$exe" --version | grep -q '^Tabrivo ' || { echo "FAIL tabrivo.exe --version"; exit 1; }
echo "ok   tabrivo.exe --version"

# Conversions and command lines compared with the Linux build's.
linux_tabrivo="${TABRIVO_LINUX_TABRIVO:-build/release/src/app/tabrivo}"
if [[ ! -x "$linux_tabrivo" ]]; then
  echo "no Linux build at $linux_tabrivo: build the release preset first (or set TABRIVO_LINUX_TABRIVO)"
  exit 1
fi
/usr/bin/python3 scripts/windows/compare_convert.py "$linux_tabrivo" "$exe"
/usr/bin/python3 tests/windows/script_commands.py "$linux_tabrivo" "$exe"

# The browser mode: Chromium on Linux drives tabrivo.exe serve over
# 127.0.0.1 through a whole conversion from the pages, compared cell for
# cell with the batch conversion of the same job.
npm ci --prefix tests/browser --no-audit --no-fund >/dev/null
wrapper="$(mktemp -d)/tabrivo"
printf '#!/bin/sh\nexec wine %q "$@"\n' "$PWD/$exe" > "$wrapper"
chmod +x "$wrapper"
mkdir -p build/windows-release/browser
TABRIVO_BINARY="$wrapper" TABRIVO_PROBE_SERVER=/nonexistent TABRIVO_LOG=warning \
  TABRIVO_TEST_OUTPUT="$PWD/build/windows-release/browser" \
  node --test --test-concurrency=1 --test-name-pattern 'two columns' tests/browser/mapping.test.mjs

nice -n 10 cmake --build --preset windows-release --target windows_installer
bash scripts/windows/test_installer.sh "build/windows-release/tabrivo-setup-$(sed -n 's/^project(tabrivo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt).exe"
