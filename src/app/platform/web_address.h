// Opening a web address in the user's browser. Pages name the address, so
// only http and https addresses are opened: a file: or custom-scheme address
// could start a program or open a local file.
#pragma once

#include <string_view>

namespace tabrivo::app {

bool is_web_address(std::string_view address);

// Hands the address to the desktop's default browser. Returns false (and
// logs why) when it is not a web address or no browser could be started.
bool open_in_browser(std::string_view address);

}  // namespace tabrivo::app
