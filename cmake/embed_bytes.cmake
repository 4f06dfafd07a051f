# Writes a C++ source that holds the bytes of one file, for files the program
# carries inside its binary. Run in script mode:
#   cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DHEADER=<include> -DFUNCTION=<qualified name> -P embed_bytes.cmake
# The generated file defines `std::string_view FUNCTION()` declared in HEADER.
foreach(required INPUT OUTPUT HEADER FUNCTION)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "embed_bytes.cmake: ${required} is not set")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
file(SIZE "${INPUT}" size)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
# One line per 16 bytes keeps the generated file readable for diffs and editors.
string(REGEX REPLACE "(('[^']+',){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(input_name "${INPUT}" NAME)

file(WRITE "${OUTPUT}.tmp" "// Generated at build time from ${input_name} by cmake/embed_bytes.cmake; do not edit.
#include \"${HEADER}\"

namespace {

constexpr char kBytes[${size} + 1] = {
    ${bytes}0};

}  // namespace

std::string_view ${FUNCTION}() { return {kBytes, ${size}}; }
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
