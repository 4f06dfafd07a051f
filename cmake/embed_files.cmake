# tabrivo_embed_files(<target> FUNCTION <name> BASE_DIR <dir> FILES <relative>...)
# tabrivo_embed_files(<target> FUNCTION <name> BASE_DIR <dir> ALL_FILES DEPENDS <file>...)
# Compresses the files with Brotli at build time into a generated source that
# defines `std::span<const tabrivo::app::EmbeddedFile> <name>()`, and builds it
# as the static library <target>. ALL_FILES takes every file below BASE_DIR
# when the command runs (a build output); DEPENDS names what produces them.
# The tool runs on the build machine. A cross build (Windows) builds it with
# the machine's own compiler and Brotli (Debian's libbrotli-dev): run under
# Wine it would be slow and would get its Chinese file names through the
# ANSI code page.
if(CMAKE_CROSSCOMPILING)
  if(NOT TABRIVO_EMBED_FILES_TOOL)
    find_program(TABRIVO_HOST_CXX NAMES c++ g++ REQUIRED)
    set(TABRIVO_EMBED_FILES_TOOL "${CMAKE_BINARY_DIR}/host/tabrivo_embed_files_tool")
    add_custom_command(OUTPUT "${TABRIVO_EMBED_FILES_TOOL}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/host"
      COMMAND "${TABRIVO_HOST_CXX}" -std=c++20 -O2 -o "${TABRIVO_EMBED_FILES_TOOL}"
              "${TABRIVO_ROOT}/tools/embed_files.cpp" -lbrotlienc
      DEPENDS "${TABRIVO_ROOT}/tools/embed_files.cpp"
      COMMENT "Building the file embedding tool for the build machine"
      VERBATIM)
    add_custom_target(tabrivo_embed_files_tool DEPENDS "${TABRIVO_EMBED_FILES_TOOL}")
  endif()
elseif(NOT TARGET tabrivo_embed_files_tool)
  pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
  add_executable(tabrivo_embed_files_tool "${TABRIVO_ROOT}/tools/embed_files.cpp")
  target_link_libraries(tabrivo_embed_files_tool PRIVATE PkgConfig::BROTLIENC)
  tabrivo_target_warnings(tabrivo_embed_files_tool)
  set(TABRIVO_EMBED_FILES_TOOL tabrivo_embed_files_tool)
endif()

function(tabrivo_embed_files target)
  cmake_parse_arguments(ARG "ALL_FILES" "FUNCTION;BASE_DIR" "FILES;DEPENDS" ${ARGN})
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp")
  set(inputs ${ARG_DEPENDS})
  foreach(file IN LISTS ARG_FILES)
    list(APPEND inputs "${ARG_BASE_DIR}/${file}")
  endforeach()
  if(ARG_ALL_FILES)
    set(ARG_FILES --all)
  endif()
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${TABRIVO_EMBED_FILES_TOOL}" "${output}" ${ARG_FUNCTION} "${ARG_BASE_DIR}" ${ARG_FILES}
    DEPENDS tabrivo_embed_files_tool "${TABRIVO_EMBED_FILES_TOOL}" ${inputs}
    COMMENT "Compressing ${target} with Brotli"
    VERBATIM)
  add_library(${target} STATIC "${output}")
  target_include_directories(${target} PUBLIC "${TABRIVO_ROOT}/src")
endfunction()
