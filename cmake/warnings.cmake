# Warning flags for every target of the project; tabrivo_target_warnings(<t>)
# is called by each module so third-party code never sees them.
function(tabrivo_target_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
    -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough)
  if(TABRIVO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
