/*
 * Opens addresses and page files through GIO's default handler for a URI; addresses are checked
 * first, page files are turned into file URIs.
 */
#include "app/platform/web_address.h"

#include <fmt/format.h>
#include <gio/gio.h>

#include <string>

#include "common/log.h"

namespace tabrivo::app {
namespace {

bool launch_default_for_uri(const std::string& uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    // GIO allocates the error on failure, so its message is logged before the error is freed.
    common::log_warning(fmt::format("cannot open {} in a browser: {}", uri,
                                    error != nullptr ? error->message : "unknown"));
    if (error != nullptr) g_error_free(error);
    return false;
  }
  return true;
}

}  // namespace

bool open_in_browser(std::string_view address) {
  if (!is_web_address(address)) {
    common::log_warning(fmt::format("not opened, not a web address: {}", address));
    return false;
  }
  return launch_default_for_uri(std::string(address));
}

bool open_page_file_in_browser(const std::filesystem::path& page) {
  // GLib returns null for a path that is not absolute; otherwise the caller owns the URI and frees
  // it with g_free.
  gchar* uri = g_filename_to_uri(page.c_str(), nullptr, nullptr);
  if (uri == nullptr) return false;
  const bool opened = launch_default_for_uri(uri);
  g_free(uri);
  return opened;
}

bool open_page_file_as_app_window(const std::filesystem::path& page) {
  return open_page_file_in_browser(page);
}

}  // namespace tabrivo::app
