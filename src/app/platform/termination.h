// Ending the program on SIGTERM, SIGINT or SIGHUP (a closed terminal, a
// service manager, Ctrl-C) the way closing the window ends it, including
// removing the private working folder, which would otherwise be left behind
// in the temporary folder.
#pragma once

namespace tabrivo::app {

// Call first in main, before any thread starts: the three signals are then
// blocked in every thread and taken by one waiting thread, which removes the
// working folder and ends the process with status 128 + the signal.
void end_cleanly_on_termination_signals();

}  // namespace tabrivo::app
