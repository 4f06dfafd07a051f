#include "app/platform/web_address.h"

#include <fmt/format.h>
#include <gio/gio.h>

#include <string>

#include "common/log.h"

namespace tabrivo::app {
namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t index = 0; index < prefix.size(); ++index) {
    char c = text[index];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[index]) return false;
  }
  return true;
}

}  // namespace

bool is_web_address(std::string_view address) {
  std::string_view rest;
  if (starts_with_ignoring_case(address, "https://")) {
    rest = address.substr(8);
  } else if (starts_with_ignoring_case(address, "http://")) {
    rest = address.substr(7);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == '/') return false;
  // Control characters and spaces never belong in an address we hand on.
  for (const char c : address) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

namespace {

bool launch_default_for_uri(const std::string& uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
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
  gchar* uri = g_filename_to_uri(page.c_str(), nullptr, nullptr);
  if (uri == nullptr) return false;
  const bool opened = launch_default_for_uri(uri);
  g_free(uri);
  return opened;
}

}  // namespace tabrivo::app
