/*
 * Runs xdg-open on the path, waits for it to exit, and turns a failed start or a non-zero status
 * into a DisplayError with the same message, its detail holding the cause.
 */
#include "app/platform/open_in_desktop.h"

#include <fmt/format.h>

#include "common/display_error.h"
#include "common/log.h"
#include "common/path_text.h"
#include "help/viewer_process.h"

namespace tabrivo::app {

void open_in_desktop(const std::filesystem::path& path) {
  const std::string failed = fmt::format("无法打开“{}”：没有找到可以打开它的程序（xdg-open）。",
                                         common::utf8_of(path));
  // The help viewer's way of starting a program: argument vector, own
  // process group, no inherited descriptors.
  pid_t opener = -1;
  try {
    opener = help::detail::start_viewer("xdg-open", path);
  } catch (const common::DisplayError& error) {
    throw common::DisplayError(failed, error.detail());
  }
  const int status = help::detail::wait_for_exit(opener);
  // Reaping comes before the status check, so the throw below cannot skip it.
  help::detail::reap_viewer(opener);
  if (status != 0) {
    common::log_error(fmt::format("xdg-open {} exited with {}", common::utf8_of(path), status));
    throw common::DisplayError(failed, fmt::format("xdg-open exited with {}", status));
  }
}

}  // namespace tabrivo::app
