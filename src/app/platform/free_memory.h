// Handing memory the program no longer uses back to the system.
#pragma once

namespace tabrivo::app {

// Returns the allocator's free memory to the system. A read or a cleaning
// of millions of rows frees gigabytes that the allocator would otherwise
// keep for the process (in every worker thread's arena) while the next
// step, say the generation, asks for more of its own.
void return_free_memory() noexcept;

}  // namespace tabrivo::app
