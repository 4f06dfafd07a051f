#include "app/window/window_icon.h"

#include <fmt/format.h>
#include <gtk/gtk.h>

#include "app/pages/page_files.h"
#include "common/log.h"

namespace tabrivo::app {
namespace {

// One carried picture as a pixbuf, or nullptr (logged) when it does not decode.
GdkPixbuf* decode_png(const PageFiles& pictures, std::string_view path) {
  const auto file = pictures.find(path);
  if (!file) return nullptr;
  GError* error = nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", &error);
  GdkPixbuf* pixbuf = nullptr;
  if (loader != nullptr &&
      gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(file->content.data()),
                              file->content.size(), &error) &&
      gdk_pixbuf_loader_close(loader, &error)) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (pixbuf != nullptr) g_object_ref(pixbuf);
  }
  if (pixbuf == nullptr) {
    common::log_warning(fmt::format("window icon {} does not decode: {}", path,
                                    error != nullptr ? error->message : "no picture"));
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

void set_default_window_icon() {
  if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), TABRIVO_DESKTOP_NAME)) {
    gtk_window_set_default_icon_name(TABRIVO_DESKTOP_NAME);
    common::log_info("window icon: " TABRIVO_DESKTOP_NAME " of the icon theme");
    return;
  }
  const PageFiles pictures(window_icon_files());
  GList* icons = nullptr;
  for (const EmbeddedFile& file : pictures.files()) {
    if (GdkPixbuf* pixbuf = decode_png(pictures, file.path)) icons = g_list_append(icons, pixbuf);
  }
  gtk_window_set_default_icon_list(icons);
  common::log_info(fmt::format("window icon: {} pictures carried by the program", g_list_length(icons)));
  g_list_free_full(icons, g_object_unref);
}

}  // namespace tabrivo::app
