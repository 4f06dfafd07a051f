# tabrivo_embed_files(<target> FUNCTION <name> BASE_DIR <dir> FILES <relative>...)
# tabrivo_embed_files(<target> FUNCTION <name> BASE_DIR <dir> ALL_FILES DEPENDS <file>...)
# Compresses the files with Brotli at build time into a generated source that
# defines `std::span<const tabrivo::app::EmbeddedFile> <name>()`, and builds it
# as the static library <target>. ALL_FILES takes every file below BASE_DIR
# when the command runs (a build output); DEPENDS names what produces them.
if(NOT TARGET tabrivo_embed_files_tool)
  pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
  add_executable(tabrivo_embed_files_tool "${TABRIVO_ROOT}/tools/embed_files.cpp")
  target_link_libraries(tabrivo_embed_files_tool PRIVATE PkgConfig::BROTLIENC)
  tabrivo_target_warnings(tabrivo_embed_files_tool)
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
    COMMAND tabrivo_embed_files_tool "${output}" ${ARG_FUNCTION} "${ARG_BASE_DIR}" ${ARG_FILES}
    DEPENDS tabrivo_embed_files_tool ${inputs}
    COMMENT "Compressing ${target} with Brotli"
    VERBATIM)
  add_library(${target} STATIC "${output}")
  target_include_directories(${target} PUBLIC "${TABRIVO_ROOT}/src")
endfunction()
