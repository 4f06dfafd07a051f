// Turns a page's shell call (name + JSON argument text) into a call of the
// platform's ShellFacilities and its outcome into a reply (JSON text) or a
// rejection. Runs on the window's event-loop thread.
#pragma once

#include <string_view>

#include "app/command_table.h"
#include "app/platform/shell_facilities.h"

namespace tabrivo::app {

void route_shell_call(ShellFacilities& shell, std::string_view name,
                      std::string_view arguments_json, CommandTable::ReplyCallback reply);

// The save dialog always hands back a path with an extension of the chosen
// filters: a typed name without one gets the first filter's first extension.
std::string with_filter_extension(std::string path, const std::vector<FileFilter>& filters);

}  // namespace tabrivo::app
