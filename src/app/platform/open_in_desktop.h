// Shows a file or folder with the desktop's own program for it (the file
// manager for a folder, the browser for a report), through xdg-open started
// without a shell: the path is one argument, never part of a command line.
#pragma once

#include <filesystem>

namespace tabrivo::app {

// Blocks until xdg-open has handed the path on. Throws DisplayError (naming
// the path) when it cannot be started or reports a failure.
void open_in_desktop(const std::filesystem::path& path);

}  // namespace tabrivo::app
