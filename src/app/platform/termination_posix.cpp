/*
 * Blocks the signals so that one detached thread can collect them with sigwait and end the
 * process.
 */
#include "app/platform/termination.h"

#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <thread>

#include "user_files/user_folders.h"

namespace tabrivo::app {

void end_cleanly_on_termination_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGHUP);
  if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return;
  std::thread([signals] {
    int signal = 0;
    while (sigwait(&signals, &signal) != 0) {
    }
    user_files::remove_working_folder();
    // Skips static destructors, which would otherwise run under threads still working; SIGTERM
    // (15) gives 143.
    std::_Exit(128 + signal);
  }).detach();
}

}  // namespace tabrivo::app
