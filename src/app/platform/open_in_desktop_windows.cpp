#include "app/platform/open_in_desktop.h"

#include <windows.h>
// After windows.h: needs its types.
#include <fmt/format.h>
#include <shellapi.h>

#include "common/display_error.h"
#include "common/log.h"
#include "common/path_text.h"

namespace tabrivo::app {

void open_in_desktop(const std::filesystem::path& path) {
  // ShellExecuteW hands the path to the program registered for it (Explorer
  // for a folder, the browser for a report) as one value, never as part of
  // a command line.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result <= 32) {
    const std::string name = common::utf8_of(path);
    common::log_error(fmt::format("ShellExecute {} failed with {}", name, result));
    throw common::DisplayError(fmt::format("无法打开“{}”：没有找到可以打开它的程序。", name),
                               fmt::format("ShellExecute error {}", result));
  }
}

}  // namespace tabrivo::app
