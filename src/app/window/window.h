// The desktop window: one native window hosting the web view that shows the
// embedded pages, bridged to the command table. No GTK or WebKit type
// appears here, so a Windows shell can provide the same function.
#pragma once

#include <string>

#include "app/command_table.h"
#include "app/pages/page_files.h"

namespace tabrivo::app {

struct WindowOptions {
  std::string title = "Tabrivo";
  int width = 800;
  int height = 650;
  int min_width = 600;
  int min_height = 490;
  // Lets a WebDriver client (WebKitWebDriver, which starts the program with
  // the address of its inspector server in the environment) drive the view:
  // the tests convert files from the pages in this very window.
  bool automation = false;
};

// Creates the window (label main), loads index.html from `pages` and runs
// the message loop on the calling thread until the window is closed.
// Throws std::runtime_error when no window can be created (no display).
void run_window(CommandTable& table, PageFiles pages, const WindowOptions& options);

}  // namespace tabrivo::app
