#include "help/help_viewer.h"

#include <fmt/format.h>

#include "common/display_error.h"
#include "common/log.h"
#include "help/help_texts.h"
#include "help/help_files.h"
#include "help/viewer_process.h"

namespace tabrivo::help {

void HelpViewer::show(const HelpSettings& settings, std::string_view help_file) {
  std::unique_lock lock(mutex_);
  end_running_viewer(lock);
  // Still under the lock: two calls never write the files at the same time.
  const std::filesystem::path shown = write_help_files(settings.working_folder, help_file);
  const pid_t viewer = detail::start_viewer(settings.viewer, shown);
  running_ = viewer;
  lock.unlock();

  const int status = detail::wait_for_exit(viewer);

  lock.lock();
  if (running_ == viewer) running_.reset();
  const bool ended_by_us = ended_ == viewer;
  viewer_exited_.notify_all();
  lock.unlock();
  // Only now may the process id be reused; nobody signals it after this.
  detail::reap_viewer(viewer);
  if (status != 0 && !ended_by_us) {
    throw common::DisplayError(
        fmt::format(fmt::runtime(texts::kViewerFailed), settings.viewer, status),
        fmt::format("help viewer {} ended with status {}", settings.viewer, status));
  }
}

void HelpViewer::end_running_viewer(std::unique_lock<std::mutex>& lock) {
  // A loop, because another call may start its viewer while this one waits.
  while (running_) {
    const pid_t viewer = *running_;
    const auto gone = [&] { return running_ != viewer; };
    ended_ = viewer;
    detail::signal_viewer(viewer, /*force=*/false);
    if (viewer_exited_.wait_for(lock, kEndGrace, gone)) continue;
    common::log_warning(fmt::format("help viewer {} did not end in time, forcing it", viewer));
    detail::signal_viewer(viewer, /*force=*/true);
    if (!viewer_exited_.wait_for(lock, kEndGrace, gone)) {
      common::log_error(fmt::format("help viewer {} could not be ended", viewer));
      return;
    }
  }
}

HelpViewer& help_viewer() {
  static HelpViewer viewer;
  return viewer;
}

}  // namespace tabrivo::help
