#!/usr/bin/env bash
# The Windows build and its tests under Wine, apart from scripts/test.sh so
# that CI runs it only when asked (it adds a second compiler, Wine and the
# library build to the machine):
#
#   bash scripts/test-windows.sh            libraries (cached), tabrivo.exe,
#                                           the installer, the tests under Wine
#   TABRIVO_WINDOWS_TESTS=0 bash scripts/test.sh && bash scripts/test-windows.sh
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
python3 scripts/windows/compare_convert.py "$linux_tabrivo" "$exe"
python3 tests/windows/script_commands.py "$linux_tabrivo" "$exe"

nice -n 10 cmake --build --preset windows-release --target windows_installer
bash scripts/windows/test_installer.sh "build/windows-release/tabrivo-setup-$(sed -n 's/^project(tabrivo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt).exe"
