#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run,
# then the npm packages of the pages (web/) and of the browser tests.
# Idempotent: asks apt only for packages that are not installed yet and runs
# npm ci only where node_modules is missing or older than its lock file, so a
# second run on a prepared machine is a no-op and needs no network.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"

# npm ci writes node_modules/.package-lock.json; a lock file newer than that
# means the packages changed since the last install.
install_npm_packages() {
  local dir
  for dir in "$root/web" "$root/tests/browser"; do
    if [[ ! -f "$dir/node_modules/.package-lock.json" || "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]]; then
      echo "setup: npm ci in ${dir#"$root"/}"
      npm ci --prefix "$dir" --no-audit --no-fund
    else
      echo "setup: npm packages of ${dir#"$root"/} are installed"
    fi
  done
}
mapfile -t wanted < <(grep -v '^\s*#' "$here/debian-packages.txt" | awk 'NF {print $1}')

missing=()
for pkg in "${wanted[@]}"; do
  status="$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)"
  [[ "$status" == "installed" ]] || missing+=("$pkg")
done

if ((${#missing[@]} == 0)); then
  echo "setup: all ${#wanted[@]} Debian packages are installed"
  install_npm_packages
  exit 0
fi

sudo_cmd=()
if [[ "$(id -u)" != 0 ]]; then sudo_cmd=(sudo); fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

install_npm_packages
