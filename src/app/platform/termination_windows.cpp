#include "app/platform/termination.h"

#include <windows.h>

#include "user_files/user_folders.h"

namespace tabrivo::app {
namespace {

// Windows calls it on a thread of its own. The status is the one the same
// ending has on Linux: 128 + SIGINT for Ctrl+C, + SIGHUP for a closed
// console, + SIGTERM for log-off and shut-down.
BOOL WINAPI end_cleanly(DWORD event) {
  int status = 128 + 15;
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) status = 128 + 2;
  if (event == CTRL_CLOSE_EVENT) status = 128 + 1;
  user_files::remove_working_folder();
  ExitProcess(static_cast<UINT>(status));
}

}  // namespace

void end_cleanly_on_termination_signals() { SetConsoleCtrlHandler(&end_cleanly, TRUE); }

}  // namespace tabrivo::app
