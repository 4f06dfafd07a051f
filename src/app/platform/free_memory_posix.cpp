/*
 * Calls glibc's malloc_trim with 0, requesting no extra padding at the heap's top.
 */
#include "app/platform/free_memory.h"

#include <malloc.h>

namespace tabrivo::app {

void return_free_memory() noexcept { malloc_trim(0); }

}  // namespace tabrivo::app
