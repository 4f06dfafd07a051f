/*
 * Decodes a page's shell call, picks the facility by name and replies with JSON text or a
 * rejection. Missing or wrongly typed members become empty or false values instead of rejecting
 * the call. The two dialog calls hand over a callback with its own copy of reply, so the answer
 * may come after the routing function has returned; the other branches reply before it returns.
 */
#include "app/bridge/shell_call_router.h"

#include <fmt/format.h>

#include <filesystem>

#include "app/bridge/shell_calls.h"
#include "app/platform/app_folders.h"
#include "app/platform/web_address.h"
#include "app/version.h"
#include "common/json.h"

namespace tabrivo::app {
namespace {

// Changes only A to Z, so the bytes of multi-byte UTF-8 characters stay intact and the locale
// plays no part.
std::string lower_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string string_member(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::vector<FileFilter> read_filters(const Json& arguments) {
  std::vector<FileFilter> filters;
  const auto list = arguments.find("filters");
  if (list == arguments.end() || !list->is_array()) return filters;
  for (const Json& item : *list) {
    // Items that are not objects are skipped, but a filter without usable extensions is kept with
    // an empty list.
    if (!item.is_object()) continue;
    FileFilter filter{string_member(item, "name"), {}};
    if (const auto extensions = item.find("extensions");
        extensions != item.end() && extensions->is_array()) {
      for (const Json& extension : *extensions) {
        if (extension.is_string()) filter.extensions.push_back(extension.get<std::string>());
      }
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

}  // namespace

// Appends an extension and never replaces one. With the extensions xlsx and xls, "report" becomes
// "report.xlsx", "Report.XLS" stays, and "report.v2" becomes "report.v2.xlsx" because ".v2" is not
// in the list. A "*" in any filter leaves the path unchanged.
std::string with_filter_extension(std::string path, const std::vector<FileFilter>& filters) {
  if (path.empty()) return path;
  const std::string extension = lower_ascii(std::filesystem::path(path).extension().string());
  const FileFilter* first_with_extension = nullptr;
  for (const FileFilter& filter : filters) {
    for (const std::string& allowed : filter.extensions) {
      if (allowed == "*") return path;
      if (extension == "." + lower_ascii(allowed)) return path;
    }
    if (first_with_extension == nullptr && !filter.extensions.empty()) {
      first_with_extension = &filter;
    }
  }
  if (first_with_extension == nullptr) return path;
  return path + "." + first_with_extension->extensions.front();
}

void route_shell_call(ShellFacilities& shell, std::string_view name,
                      std::string_view arguments_json, CommandTable::ReplyCallback reply) {
  // Exceptions are switched off, so invalid text gives a discarded value, which the object test
  // below rejects along with arrays and scalars.
  Json arguments = Json::parse(arguments_json.empty() ? std::string_view("{}") : arguments_json,
                               nullptr, false);
  if (!arguments.is_object()) {
    reply({false, fmt::format("{}: the arguments must be a JSON object", name)});
    return;
  }

  if (name == shell_calls::kChooseFolders) {
    const auto multiple = arguments.find("multiple");
    FolderRequest request{string_member(arguments, "defaultPath"),
                          multiple != arguments.end() && multiple->is_boolean() &&
                              multiple->get<bool>()};
    shell.choose_folders(std::move(request),
                         [reply](std::optional<std::vector<std::string>> chosen) {
                           // No choice is still an accepted call, answered with null.
                           reply({true, chosen ? Json(*chosen).dump() : "null"});
                         });
  } else if (name == shell_calls::kChooseSavePath) {
    SaveRequest request{read_filters(arguments), string_member(arguments, "defaultPath")};
    // Copied before request is moved away, because the callback needs the filters to complete the
    // chosen path.
    auto filters = request.filters;
    shell.choose_save_path(std::move(request),
                           [reply, filters](std::optional<std::string> chosen) {
                             reply({true, chosen ? Json(with_filter_extension(*chosen, filters)).dump()
                                                 : "null"});
                           });
  } else if (name == shell_calls::kAppDataFolder) {
    reply({true, Json(application_data_folder(kApplicationId).string()).dump()});
  } else if (name == shell_calls::kOpenUrl) {
    const std::string url = string_member(arguments, "url");
    if (!is_web_address(url)) {
      reply({false, fmt::format("open_url: not a web address: {}", url)});
      return;
    }
    open_in_browser(url);
    reply({true, "null"});
  } else if (name == shell_calls::kClose) {
    // Replying first gives the page its answer before the window starts to close.
    reply({true, "null"});
    shell.close_window();
  } else {
    reply({false, fmt::format("shell call {} not found", name)});
  }
}

}  // namespace tabrivo::app
