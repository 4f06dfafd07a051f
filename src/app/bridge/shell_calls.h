// Names of the shell's own page facilities (not commands of the table). The
// page bridge module (web/) uses the same names.
#pragma once

#include <string_view>

namespace tabrivo::app::shell_calls {

inline constexpr std::string_view kChooseFolders = "choose_folders";      // {multiple, defaultPath}
inline constexpr std::string_view kChooseSavePath = "choose_save_path";   // {filters, defaultPath}
inline constexpr std::string_view kAppDataFolder = "app_data_folder";     // {}
inline constexpr std::string_view kClose = "close";                       // {}
inline constexpr std::string_view kOpenUrl = "open_url";                  // {url}
// Browser mode only: the manual's address when the help viewer cannot be
// shown (no display), else null.
inline constexpr std::string_view kManualAddress = "manual_address";      // {}

}  // namespace tabrivo::app::shell_calls
