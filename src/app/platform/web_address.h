// Opening a web address in the user's browser. Pages name the address, so
// only http and https addresses are opened: a file: or custom-scheme address
// could start a program or open a local file.
#pragma once

#include <filesystem>
#include <string_view>

namespace tabrivo::app {

bool is_web_address(std::string_view address);

// Hands the address to the desktop's default browser. Returns false (and
// logs why) when it is not a web address or no browser could be started.
bool open_in_browser(std::string_view address);

// Opens a page file of our own (the browser mode's start page) in the
// desktop's default program for web pages. Returns false (and logs why)
// when none could be started.
bool open_page_file_in_browser(const std::filesystem::path& page);

// The same page as the program's own window: on Windows an app window of
// the system's Edge (--app=), else the default browser; elsewhere the
// default browser. Returns false (and logs why) when nothing could be
// started.
bool open_page_file_as_app_window(const std::filesystem::path& page);

}  // namespace tabrivo::app
