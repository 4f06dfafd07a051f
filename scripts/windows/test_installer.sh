#!/usr/bin/env bash
# Installs the installer silently under Wine into a folder with a Chinese
# name, runs the installed tabrivo.exe --version, uninstalls silently and
# checks that nothing it installed is left.
#
#   test_installer.sh SETUP_EXE        (WINEPREFIX set up by the caller)
set -euo pipefail
setup="$1"
target='C:\测试安装\Tabrivo'
unix_target="$(winepath -u "$target" 2>/dev/null)"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tabrivo'
failed=0
passed=0
check() { if "$@"; then echo "ok   $desc"; passed=$((passed + 1)); else echo "FAIL $desc"; failed=1; fi; }

wine "$setup" /S "/D=$target"
wineserver -w
desc="installed tabrivo.exe, the help file, the icon and the uninstaller"
check test -f "$unix_target/tabrivo.exe" -a -f "$unix_target/tabrivo_help.chm" \
  -a -f "$unix_target/tabrivo.ico" -a -f "$unix_target/uninstall.exe"
desc="installed for the current user, with its entry in Apps & features"
check bash -c "wine reg query '$key' /v DisplayVersion >/dev/null 2>&1"
desc="the installed tabrivo.exe --version runs"
check bash -c "wine '$unix_target/tabrivo.exe' --version | grep -q '^Tabrivo '"
start_menu="$(winepath -u 'C:\users')"
desc="a Start-menu entry"
check bash -c "find '$start_menu' -name 'Tabrivo.lnk' | grep -q ."

wine "$unix_target/uninstall.exe" /S
wineserver -w
desc="the uninstaller leaves nothing behind"
check test ! -e "$unix_target"
desc="and removes the Start-menu entries"
check bash -c "! find '$start_menu' -name 'Tabrivo*.lnk' | grep -q ."
desc="and its entry in Apps & features"
check bash -c "! wine reg query '$key' >/dev/null 2>&1"
[[ $failed -eq 0 ]] && echo "$passed passed, 0 failed" || echo "installer checks failed"
exit $failed
