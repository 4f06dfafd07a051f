# Sourced by the build scripts (not run): compiles through ccache when it is
# installed. Paths are taken relative to the checkout and the working folder
# is left out of the key, so a fresh clone in another folder (as CI makes
# one) reuses the objects an earlier build of the same sources left; a cold
# cache only costs ccache's own bookkeeping.
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  CCACHE_BASEDIR="$(cd "$(dirname "${BASH_SOURCE[0]:-$0}")/.." && pwd)"
  export CCACHE_BASEDIR CCACHE_NOHASHDIR=1
fi
