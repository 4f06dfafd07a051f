/*
 * Leaves the streams alone and copies argv unchanged into strings.
 */
#include "app/platform/process_start.h"

namespace tabrivo::app {

void prepare_standard_streams() {}

std::vector<std::string> utf8_arguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace tabrivo::app
