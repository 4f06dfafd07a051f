#!/usr/bin/env bash
# Builds the libraries the back end uses for 64-bit Windows (MinGW-w64) from
# Debian's own source packages, at the versions in library-versions.txt, and
# installs them into a cache folder outside the clone:
#   ${TABRIVO_CACHE:-~/.cache/tabrivo}/mingw-<key>
# The key is a digest of library-versions.txt (versions and the recipe
# number), the toolchain file and the compiler's version, so a second run
# (or another clone) reuses the result and any change builds afresh. A run
# that stopped part-way resumes after the last library it finished. Prints
# the folder on its last line.
#
# Usage: scripts/windows/build-libraries.sh [--print-prefix]
#   --print-prefix  only print the folder the libraries go to
# Libraries are built one after another under nice -n 10: the machines are
# shared, and a parallel build of all of them buys little.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
versions_file="$here/library-versions.txt"
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
triplet=x86_64-w64-mingw32
jobs="${TABRIVO_BUILD_JOBS:-2}"

die() { echo "build-libraries: $*" >&2; exit 1; }

compiler_version() {
  if command -v "$triplet-g++-posix" >/dev/null; then
    "$triplet-g++-posix" -dumpfullversion
  else
    echo none
  fi
}

cache_key() {
  { cat "$versions_file" "$toolchain"; compiler_version; } | sha256sum | cut -c1-16
}

as_root() { if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi; }

install_packages() {
  local missing=()
  while read -r package; do
    [[ -z "$package" || "$package" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' \
      || missing+=("$package")
  done < "$here/debian-packages.txt"
  if (( ${#missing[@]} )); then
    echo "Installing ${missing[*]}"
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  fi
  # The POSIX threads model, whatever the alternatives said before.
  for tool in gcc g++; do
    as_root update-alternatives --set "$triplet-$tool" "/usr/bin/$triplet-$tool-posix" >/dev/null
  done
}

# The packages first, also when the libraries are cached: the tests need
# Wine and NSIS, and the cache key needs the compiler's version.
if [[ "${1:-}" != "--print-prefix" ]]; then
  install_packages
fi
prefix="${TABRIVO_CACHE:-$HOME/.cache/tabrivo}/mingw-$(cache_key)"
if [[ "${1:-}" == "--print-prefix" ]]; then
  echo "$prefix"
  exit 0
fi
if [[ -f "$prefix/.complete" ]]; then
  echo "Windows libraries already built"
  echo "$prefix"
  exit 0
fi

# apt-get source needs a deb-src entry. Made from the machine's own Debian
# entry (same URIs, suites, components and key), so it reaches exactly the
# archive the binary packages come from.
ensure_source_entry() {
  local entry=/etc/apt/sources.list.d/tabrivo-deb-src.sources
  if apt-get indextargets 2>/dev/null | grep -q '^Identifier: Sources$'; then
    return
  fi
  local debian=/etc/apt/sources.list.d/debian.sources
  if [[ -f "$debian" ]]; then
    # deb822 stanzas: every "Types: deb" becomes "Types: deb-src".
    sed -e 's/^Types:.*$/Types: deb-src/' "$debian" | as_root tee "$entry" >/dev/null
  elif [[ -f /etc/apt/sources.list ]]; then
    grep -E '^deb ' /etc/apt/sources.list | sed -e 's/^deb /deb-src /' \
      | as_root tee /etc/apt/sources.list.d/tabrivo-deb-src.list >/dev/null
  else
    die "no Debian entry in the apt sources to make a deb-src entry from"
  fi
  as_root apt-get update
}

sources="$prefix.sources"
build="$prefix.build"

# fetch <source package> -> prints the unpacked folder
fetch() {
  local package="$1" version
  version="$(awk -v p="$package" '$1 == p { print $2 }' "$versions_file")"
  [[ -n "$version" ]] || die "no version of $package in $versions_file"
  mkdir -p "$sources/$package"
  if [[ ! -f "$sources/$package/.unpacked" ]]; then
    (cd "$sources/$package" && apt-get source --only-source "$package=$version" >/dev/null) \
      || die "Debian no longer serves $package $version: update library-versions.txt and test again"
    touch "$sources/$package/.unpacked"
  fi
  find "$sources/$package" -mindepth 1 -maxdepth 1 -type d | head -n1
}

# cmake_library <source folder> [cmake options...]
cmake_library() {
  local src="$1"; shift
  local name; name="$(basename "$src")"
  echo "=== $name"
  rm -rf "$build/$name"
  cmake -S "$src" -B "$build/$name" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DTABRIVO_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_TESTING=OFF \
    "$@" >"$build/$name.configure.log" 2>&1 \
    || { tail -n 30 "$build/$name.configure.log"; die "configuring $name failed"; }
  nice -n 10 cmake --build "$build/$name" -j "$jobs" >"$build/$name.build.log" 2>&1 \
    || { tail -n 30 "$build/$name.build.log"; die "building $name failed"; }
  cmake --install "$build/$name" >/dev/null
}

# write_pc <name> <version> <cflags> <libs>: a pkg-config file for the
# libraries whose own build writes none (or one naming its shared library).
write_pc() {
  mkdir -p "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/pkgconfig/$1.pc" <<PC
prefix=$prefix
Name: $1
Description: $1 for Windows (static)
Version: $2
Cflags: -I\${prefix}/include $3
Libs: -L\${prefix}/lib $4
PC
}

# A library finished in an earlier run of the same key is not built again.
finished() { [[ -f "$prefix/.built-$1" ]]; }
mark_finished() { touch "$prefix/.built-$1"; }

upstream_version() { awk -v p="$1" '$1 == p { print $2 }' "$versions_file" | sed -e 's/^[0-9]*://' -e 's/-[^-]*$//' -e 's/+.*$//'; }

main() {
  [[ -f "$versions_file" ]] || die "missing $versions_file"
  ensure_source_entry
  mkdir -p "$prefix" "$build"
  local src

  if ! finished fmtlib; then
    src="$(fetch fmtlib)"
    cmake_library "$src" -DFMT_TEST=OFF -DFMT_DOC=OFF
    mark_finished fmtlib
  fi

  if ! finished nlohmann-json3; then
    src="$(fetch nlohmann-json3)"
    cmake_library "$src" -DJSON_BuildTests=OFF
    mark_finished nlohmann-json3
  fi

  if ! finished simdjson; then
    src="$(fetch simdjson)"
    cmake_library "$src" -DSIMDJSON_DEVELOPER_MODE=OFF
    mark_finished simdjson
  fi

  if ! finished utf8proc; then
    src="$(fetch utf8proc)"
    cmake_library "$src"
    # Static on Windows: without UTF8PROC_STATIC the header asks for a DLL.
    write_pc libutf8proc "$(upstream_version utf8proc)" "-DUTF8PROC_STATIC" "-lutf8proc"
    mark_finished utf8proc
  fi

  if ! finished re2; then
    src="$(fetch re2)"
    # Debian's source leaves out the generated tables; make them as Debian's
    # build does, from the Unicode data of the unicode-data package.
    if [[ ! -f "$src/re2/perl_groups.cc" ]]; then
      perl "$src/re2/make_perl_groups.pl" >"$src/re2/perl_groups.cc"
      (cd "$src/re2" && python3 make_unicode_casefold.py >unicode_casefold.cc \
        && python3 make_unicode_groups.py >unicode_groups.cc)
    fi
    cmake_library "$src" -DRE2_BUILD_TESTING=OFF
    write_pc re2 "$(upstream_version re2)" "" "-lre2"
    mark_finished re2
  fi

  if ! finished libdeflate; then
    src="$(fetch libdeflate)"
    libdeflate_library "$src"
    mark_finished libdeflate
  fi

  if ! finished expat; then
    src="$(fetch expat)"
    # Debian's source is the upstream repository: the library is in expat/.
    # Debian's patches test "XML_DTD == 1", as its autotools build defines
    # it; expat's CMake defines it empty.
    sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$src/expat/expat_config.h.cmake"
    cmake_library "$src/expat" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF \
      -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF \
      -DEXPAT_BUILD_PKGCONFIG=OFF
    write_pc expat "$(upstream_version expat)" "-DXML_STATIC" "-lexpat"
    mark_finished expat
  fi

  # Without iconv: the HTML readers hand libxml2 text already in UTF-8.
  if ! finished libxml2; then
    src="$(fetch libxml2)"
    cmake_library "$src" -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_LZMA=OFF \
      -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_HTTP=OFF \
      -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_PROGRAMS=OFF \
      -DLIBXML2_WITH_ICONV=OFF
    write_pc libxml-2.0 "$(upstream_version libxml2)" "-I\${prefix}/include/libxml2 -DLIBXML_STATIC" \
      "-lxml2 -lws2_32 -lbcrypt"
    mark_finished libxml2
  fi

  if ! finished brotli; then
    src="$(fetch brotli)"
    cmake_library "$src" -DBROTLI_DISABLE_TESTS=ON
    # Its own pkg-config files name the DLLs; the static archives carry a suffix.
    local brotli_version; brotli_version="$(upstream_version brotli)"
    for part in common dec enc; do
      if [[ -f "$prefix/lib/libbrotli${part}-static.a" ]]; then
        cp "$prefix/lib/libbrotli${part}-static.a" "$prefix/lib/libbrotli${part}.a"
      fi
      rm -f "$prefix/lib/libbrotli${part}.dll.a"
    done
    write_pc libbrotlicommon "$brotli_version" "" "-lbrotlicommon"
    write_pc libbrotlidec "$brotli_version" "" "-lbrotlidec -lbrotlicommon"
    write_pc libbrotlienc "$brotli_version" "" "-lbrotlienc -lbrotlicommon"
    mark_finished brotli
  fi

  if ! finished onetbb; then
    src="$(fetch onetbb)"
    cmake_library "$src" -DTBB_TEST=OFF -DTBB_STRICT=OFF -DTBB_EXAMPLES=OFF \
      -DTBBMALLOC_BUILD=OFF -DTBB_DISABLE_HWLOC_AUTOMATIC_SEARCH=ON
    mark_finished onetbb
  fi

  if ! finished googletest; then
    src="$(fetch googletest)"
    cmake_library "$src" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_force_shared_crt=OFF
    mark_finished googletest
  fi

  if ! finished cpp-httplib; then
    src="$(fetch cpp-httplib)"
    # Header-only use: the single header as released, without TLS (the
    # program only serves and fetches over 127.0.0.1 and plain HTTP).
    cp "$src/httplib.h" "$prefix/include/httplib.h"
    write_pc cpp-httplib "$(upstream_version cpp-httplib)" "" "-lws2_32 -lcrypt32"
    mark_finished cpp-httplib
  fi

  # Boost: only header-only parts (asio's thread pool), from the Linux
  # headers of the same Debian release; a link keeps them out of the copy.
  [[ -d /usr/include/boost ]] || die "libboost-dev is not installed"
  ln -sfn /usr/include/boost "$prefix/include/boost"

  dpkg-query -W -f='${Package} ${Version}\n' libboost-dev libz-mingw-w64-dev \
    "g++-mingw-w64-x86-64-posix" >"$prefix/debian-packages.txt"
  rm -rf "$build"
  touch "$prefix/.complete"
  echo "$prefix"
}

# libdeflate's release at this version builds with its Makefile only.
libdeflate_library() {
  local src="$1"
  echo "=== $(basename "$src")"
  rm -rf "$build/libdeflate"
  cp -a "$src" "$build/libdeflate"
  nice -n 10 make -C "$build/libdeflate" -j "$jobs" CC="$triplet-gcc-posix" \
    AR="$triplet-ar" libdeflatestatic.lib >"$build/libdeflate.build.log" 2>&1 \
    || { tail -n 30 "$build/libdeflate.build.log"; die "building libdeflate failed"; }
  # For MinGW the Makefile names the static library as MSVC would.
  install -D -m 644 "$build/libdeflate/libdeflatestatic.lib" "$prefix/lib/libdeflate.a"
  install -D -m 644 "$build/libdeflate/libdeflate.h" "$prefix/include/libdeflate.h"
  write_pc libdeflate "$(upstream_version libdeflate)" "-DLIBDEFLATE_STATIC" "-ldeflate"
}

main "$@"
