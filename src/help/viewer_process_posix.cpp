#include "help/viewer_process.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/display_error.h"
#include "help/help_texts.h"

extern char** environ;

namespace tabrivo::help::detail {
namespace {

// posix_spawn's attribute and file-action objects, destroyed on every path.
struct SpawnSetup {
  SpawnSetup() {
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawnattr_t attributes{};
  posix_spawn_file_actions_t actions{};
};

}  // namespace

pid_t start_viewer(const std::string& program, const std::filesystem::path& file) {
  SpawnSetup setup;
  // Own process group: ending the viewer also ends whatever it started, and
  // nothing else.
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  sigset_t no_signals;
  sigemptyset(&no_signals);
  posix_spawnattr_setsigmask(&setup.attributes, &no_signals);
  sigset_t default_signals;
  sigemptyset(&default_signals);
  sigaddset(&default_signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&setup.attributes, &default_signals);
  posix_spawnattr_setflags(&setup.attributes, static_cast<short>(POSIX_SPAWN_SETPGROUP |
                                                                 POSIX_SPAWN_SETSIGMASK |
                                                                 POSIX_SPAWN_SETSIGDEF));
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, STDERR_FILENO, STDOUT_FILENO);
  // Sockets and files of ours stay ours.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);

  std::string file_argument = file.native();
  std::string program_argument = program;
  std::vector<char*> arguments{program_argument.data(), file_argument.data(), nullptr};
  pid_t viewer = -1;
  const int failure = posix_spawnp(&viewer, program.c_str(), &setup.actions, &setup.attributes,
                                   arguments.data(), environ);
  if (failure != 0) {
    throw common::DisplayError(std::string(texts::kExecuteFailedPrefix) + program,
                               fmt::format("{}: {}", program, std::strerror(failure)));
  }
  return viewer;
}

int wait_for_exit(pid_t viewer) {
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(viewer), &info, WEXITED | WNOWAIT) != 0) {
    if (errno != EINTR) return 0;  // not our child: nothing to report
  }
  // A signal is how viewers are ended (by us, the desktop or the user), not
  // a failure to show the file.
  return info.si_code == CLD_EXITED ? info.si_status : 0;
}

void reap_viewer(pid_t viewer) {
  while (::waitpid(viewer, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void signal_viewer(pid_t viewer, bool force) {
  const int signal = force ? SIGKILL : SIGTERM;
  ::kill(-viewer, signal);
  // The viewer itself too, in case it left the group it was started in.
  ::kill(viewer, signal);
}

}  // namespace tabrivo::help::detail
