// How the desktop knows the window: the names its dock and menu match the
// window by, and the window's icon. The first two live in the window module
// (GTK); the pictures are carried by the program and handed to the module.
#pragma once

#include <span>

#include "app/pages/embedded_file.h"
#include "app/window/window_module.h"

namespace tabrivo::app {

// Names the process and its windows after the installed menu entry
// (instance name and Wayland application id TABRIVO_DESKTOP_NAME, class
// TABRIVO_WINDOW_CLASS). Call before GTK opens the display.
void set_desktop_names();

// Gives every window of the process the program's icon: the icon theme's
// icon of that name once the program is installed (so the title bar, the
// dock and the menu show one picture, and a user's theme may replace it),
// otherwise the pictures the program carries (`host`'s icon_pictures). Call
// after GTK has opened the display.
void set_default_window_icon(WindowHost& host);

// The icon drawn at each theme size, "/<size>.png" (generated at build time,
// linked into the program, not the module).
std::span<const EmbeddedFile> window_icon_files();

}  // namespace tabrivo::app
