/*
 * Gives the process its desktop names and its windows a default icon. The icon theme is asked
 * first; only without a match there are the host's PNG pictures decoded and handed to GTK as a
 * list, from which it picks by size.
 */
#include "app/window/window_icon.h"

#include <gtk/gtk.h>

#include <string>

namespace tabrivo::app {
namespace {

// One carried picture as a pixbuf, or nullptr (logged) when it does not decode.
GdkPixbuf* decode_png(WindowHost& host, const std::string& png, std::size_t index) {
  GError* error = nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", &error);
  GdkPixbuf* pixbuf = nullptr;
  if (loader != nullptr &&
      gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(),
                              &error) &&
      gdk_pixbuf_loader_close(loader, &error)) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    // The loader owns the pixbuf and is released below, so the caller needs a reference of its
    // own.
    if (pixbuf != nullptr) g_object_ref(pixbuf);
  }
  if (pixbuf == nullptr) {
    host.log(LogLevel::Warning, "window icon picture " + std::to_string(index) +
                                    " does not decode: " +
                                    (error != nullptr ? error->message : "no picture"));
  }
  if (error != nullptr) g_error_free(error);
  if (loader != nullptr) g_object_unref(loader);
  return pixbuf;
}

}  // namespace

void set_desktop_names() {
  g_set_prgname(TABRIVO_DESKTOP_NAME);
  gdk_set_program_class(TABRIVO_WINDOW_CLASS);
}

void set_default_window_icon(WindowHost& host) {
  if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), TABRIVO_DESKTOP_NAME)) {
    gtk_window_set_default_icon_name(TABRIVO_DESKTOP_NAME);
    host.log(LogLevel::Info, "window icon: " TABRIVO_DESKTOP_NAME " of the icon theme");
    return;
  }
  const std::vector<std::string> pictures = host.icon_pictures();
  GList* icons = nullptr;
  for (std::size_t index = 0; index < pictures.size(); ++index) {
    // A picture that does not decode is skipped: with one bad picture out of three, two are set
    // and the log says 2.
    if (GdkPixbuf* pixbuf = decode_png(host, pictures[index], index)) {
      icons = g_list_append(icons, pixbuf);
    }
  }
  gtk_window_set_default_icon_list(icons);
  host.log(LogLevel::Info, "window icon: " + std::to_string(g_list_length(icons)) +
                               " pictures carried by the program");
  // GTK has taken its own references by now, so the list and the ones from decode_png are
  // released.
  g_list_free_full(icons, g_object_unref);
}

}  // namespace tabrivo::app
