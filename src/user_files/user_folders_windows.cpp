#include "user_files/user_folders.h"

#include <windows.h>
// After windows.h: these need its types.
#include <fmt/format.h>
#include <shlobj.h>

#include <optional>
#include <random>
#include <string>
#include <system_error>

#include "common/display_error.h"
#include "common/log.h"
#include "common/path_text.h"
#include "user_files/new_working_folder.h"
#include "user_files/owned_paths.h"
#include "user_files/user_files_texts.h"

namespace tabrivo::user_files {
namespace {

// The folder's name as Windows users expect it; the file system ignores case.
constexpr std::wstring_view kWindowsFolderName = L"Tabrivo";

// An environment setting read as UTF-16: user names (and so profile paths)
// are often Chinese, which the narrow getenv would mangle.
std::optional<std::filesystem::path> absolute_setting(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size <= 1) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  if (length == 0 || length >= size) return std::nullopt;
  value.resize(length);
  std::filesystem::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

}  // namespace

std::filesystem::path data_home() {
  if (auto local = absolute_setting(L"LOCALAPPDATA")) return *local;
  PWSTR known = nullptr;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known))) {
    std::filesystem::path path(known);
    CoTaskMemFree(known);
    return path;
  }
  CoTaskMemFree(known);
  throw common::DisplayError(std::string(texts::kNoLocalAppData), "no LOCALAPPDATA, no known folder");
}

std::filesystem::path data_folder() {
  std::filesystem::path folder = data_home() / kWindowsFolderName;
  make_private_folder(folder);
  return folder;
}

std::filesystem::path shared_temp_folder() {
  // GetTempPathW: %TMP%, else %TEMP%, else the profile's folder.
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) {
    if (auto temp = absolute_setting(L"TMP")) return *temp;
    if (auto temp = absolute_setting(L"TEMP")) return *temp;
  }
  return std::filesystem::absolute(folder, error);
}

std::filesystem::path new_working_folder() {
  // A random name made anew until it is free, as mkdtemp does; the folder
  // is under the user's own temporary folder, which only the user can write.
  const std::filesystem::path base = shared_temp_folder();
  std::random_device random;
  std::filesystem::path folder;
  for (int attempt = 0; attempt < 100; ++attempt) {
    folder = base / fmt::format("tabrivo-{:08x}", random());
    if (CreateDirectoryW(folder.c_str(), nullptr)) {
      check_private_folder(folder);
      return folder;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  const std::string name = common::utf8_of(folder);
  throw common::DisplayError(
      fmt::format(fmt::runtime(texts::kNoWorkingFolder), name),
      fmt::format("CreateDirectoryW {}: {}", name,
                  std::system_category().message(static_cast<int>(GetLastError()))));
}

}  // namespace tabrivo::user_files
