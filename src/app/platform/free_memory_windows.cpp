#include "app/platform/free_memory.h"

#include <malloc.h>

namespace tabrivo::app {

// The C runtime's heap gives unused blocks back to Windows.
void return_free_memory() noexcept { _heapmin(); }

}  // namespace tabrivo::app
