# Which implementation of each platform-specific file is built: the code
# that differs between Linux and Windows sits in <name>_posix.cpp and
# <name>_windows.cpp beside one header <name>.h, and the source lists name
# <name>_${TABRIVO_PLATFORM}.cpp.
if(WIN32)
  set(TABRIVO_PLATFORM windows)
  if(NOT TABRIVO_WINDOWS_PREFIX OR NOT EXISTS "${TABRIVO_WINDOWS_PREFIX}/.complete")
    message(FATAL_ERROR "The libraries for Windows are missing. Build them first:\n"
      "  export TABRIVO_WINDOWS_PREFIX=\"$(bash scripts/windows/build-libraries.sh | tail -n 1)\"")
  endif()
  # The Unicode Windows API (the W functions), Windows 10 as the oldest
  # system, no min/max macros in the way of std::min, and MinGW's gmtime_r.
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00
                          _POSIX_THREAD_SAFE_FUNCTIONS)
else()
  set(TABRIVO_PLATFORM posix)
endif()
