# Cross build for 64-bit Windows with Debian's MinGW-w64 (POSIX threads
# model: std::thread and std::mutex need it). The libraries other than zlib
# are built by scripts/windows/build-libraries.sh into TABRIVO_WINDOWS_PREFIX.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TABRIVO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TABRIVO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TABRIVO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TABRIVO_MINGW_TRIPLET}-windres)

# Where the library script put its results; the preset passes it in, the
# environment serves a hand-made configure.
if(NOT TABRIVO_WINDOWS_PREFIX AND DEFINED ENV{TABRIVO_WINDOWS_PREFIX})
  set(TABRIVO_WINDOWS_PREFIX "$ENV{TABRIVO_WINDOWS_PREFIX}")
endif()
set(TABRIVO_WINDOWS_PREFIX "${TABRIVO_WINDOWS_PREFIX}" CACHE PATH
    "Libraries built for Windows by scripts/windows/build-libraries.sh")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TABRIVO_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${TABRIVO_MINGW_TRIPLET} ${TABRIVO_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must see only the Windows libraries, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR}
    "${TABRIVO_WINDOWS_PREFIX}/lib/pkgconfig:${TABRIVO_WINDOWS_PREFIX}/share/pkgconfig:/usr/${TABRIVO_MINGW_TRIPLET}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# One self-contained .exe: the compiler's own runtime is linked in, so the
# installer ships no libstdc++/libgcc/winpthread DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests run the .exe through Wine.
find_program(TABRIVO_WINE NAMES wine64 wine)
if(TABRIVO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${TABRIVO_WINE}")
endif()
