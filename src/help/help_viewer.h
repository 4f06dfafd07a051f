// open_file's work: write the help file out and show it in the CHM viewer
// until the user closes it. At most one viewer started by this program is
// open at a time; viewers that other programs or users opened are not
// touched.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string_view>

#include "help/help_settings.h"

namespace tabrivo::help {

class HelpViewer {
 public:
  // How long an earlier viewer may take to end before it is forced to.
  static constexpr std::chrono::milliseconds kEndGrace{2000};

  // Ends the viewer an earlier call opened (that call then returns), writes
  // `help_file` out (write_help_files) and starts settings.viewer on
  // instructions.chm. Blocks until that viewer exits. Throws DisplayError as
  // write_help_files does, "Failed to execute <viewer>" when the viewer
  // cannot start, or texts::kViewerFailed when it exits with a status other
  // than 0 (unless a later call ended it). Thread-safe.
  void show(const HelpSettings& settings, std::string_view help_file);

 private:
  // Ends the running viewer, if any, and waits until its caller has seen it
  // exit (forcing it after kEndGrace). Called with mutex_ held by `lock`.
  void end_running_viewer(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable viewer_exited_;
  std::optional<pid_t> running_;  // started and not yet seen to exit
  std::optional<pid_t> ended_;    // the last viewer a later call ended
};

// The program's one viewer slot, shared by every open_file call.
HelpViewer& help_viewer();

}  // namespace tabrivo::help
