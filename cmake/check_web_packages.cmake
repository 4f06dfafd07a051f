# Stops the page build with a clear message when web/ has no npm packages.
# Run in script mode: cmake -DWEB_DIR=<web> -P check_web_packages.cmake
foreach(tool vite vue-tsc)
  if(NOT EXISTS "${WEB_DIR}/node_modules/.bin/${tool}")
    message(FATAL_ERROR
      "The pages cannot be built: ${WEB_DIR}/node_modules is missing or incomplete "
      "(no ${tool}). Install the npm packages with scripts/setup.sh, or: npm ci --prefix web")
  endif()
endforeach()
