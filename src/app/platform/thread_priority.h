// Background work (reading a sheet on after its head, cleanings) at a lower
// CPU priority than the window and its web processes: on a machine with few
// cores the page otherwise stalls for hundreds of milliseconds while the back
// end works at full speed beside it.
#pragma once

namespace tabrivo::app {

// How much lower than normal background threads run (a nice increment).
inline constexpr int kBackgroundNiceIncrement = 10;

// Lowers the calling thread's CPU priority for good; threads it starts
// afterwards inherit it. Only for threads that end with their job: an
// ordinary user may not raise a priority again. Failure is logged and
// otherwise ignored (the job then runs at normal priority).
void lower_this_threads_priority() noexcept;

// The calling thread's nice value (0 normally, higher when lowered).
int this_threads_nice() noexcept;

}  // namespace tabrivo::app
