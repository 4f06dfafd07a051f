// Per-user folders derived from the application identifier.
#pragma once

#include <filesystem>
#include <string_view>

namespace tabrivo::app {

// $XDG_DATA_HOME/<id>, or ~/.local/share/<id>; not created here. Throws
// DisplayError when neither XDG_DATA_HOME nor HOME is set.
std::filesystem::path application_data_folder(std::string_view application_id);

}  // namespace tabrivo::app
