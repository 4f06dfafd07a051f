# Third-party libraries, all from Debian packages (scripts/debian-packages.txt).
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(simdjson REQUIRED)
find_package(fmt REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(TBB REQUIRED)
# SHA-256 of files: OpenSSL on Linux; on Windows the system's CNG (bcrypt),
# so the program ships no OpenSSL of its own that would need patching.
add_library(tabrivo_sha256_provider INTERFACE)
if(WIN32)
  target_link_libraries(tabrivo_sha256_provider INTERFACE bcrypt)
else()
  find_package(OpenSSL REQUIRED COMPONENTS Crypto)
  target_link_libraries(tabrivo_sha256_provider INTERFACE OpenSSL::Crypto)
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
pkg_check_modules(EXPAT REQUIRED IMPORTED_TARGET expat)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
# cpp-httplib is a compiled library; its pkg-config flags carry the feature
# defines the library was built with, which every includer must share.
pkg_check_modules(CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

if(TABRIVO_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(TABRIVO_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
