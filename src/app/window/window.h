// The desktop window: one native window hosting the web view that shows the
// embedded pages, bridged to the command table. No GTK or WebKit type
// appears here: the window itself is a module loaded when it opens
// (window_module.h), so a program that never opens it never loads GTK.
#pragma once

#include <filesystem>

#include "app/command_table.h"
#include "app/pages/page_files.h"
#include "app/window/window_module.h"

namespace tabrivo::app {

// Loads the window module, creates the window (label main), loads
// index.html from `pages` and runs the message loop on the calling thread
// until the window is closed. `module` names the module file; empty: the
// program's own (beside it in the build tree, in its private library
// folder once installed). Throws std::runtime_error when no window can be
// created (no module, no display).
void run_window(CommandTable& table, PageFiles pages, const WindowOptions& options,
                const std::filesystem::path& module = {});

// Where the program looks for its window module, in order.
std::vector<std::filesystem::path> window_module_candidates();

}  // namespace tabrivo::app
