#include "app/platform/web_address.h"

#include <windows.h>
// After windows.h: these need its types.
#include <fmt/format.h>
#include <shellapi.h>

#include <optional>
#include <string>
#include <system_error>

#include "common/log.h"
#include "common/path_text.h"

namespace tabrivo::app {
namespace {

// The file: address of a page of ours, with the characters an address
// cannot hold escaped (Chinese user names are UTF-8 percent-escapes).
std::string file_address(const std::filesystem::path& page) {
  std::string address = "file:///";
  for (const unsigned char c : common::utf8_of(page)) {
    if (c == '\\') {
      address += '/';
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("-._~/:").find(static_cast<char>(c)) != std::string_view::npos) {
      address += static_cast<char>(c);
    } else {
      address += fmt::format("%{:02X}", c);
    }
  }
  return address;
}

// Starts what Windows opens `target` with (the default browser for an
// address or a page file). ShellExecuteW takes the target as one value, so
// nothing in it is read as a command line.
bool shell_open(const std::wstring& target, std::string_view what) {
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result <= 32) {
    common::log_warning(fmt::format("cannot open {} in a browser: ShellExecute error {}", what, result));
    return false;
  }
  return true;
}

std::wstring wide(std::string_view utf8) { return common::path_from_utf8(utf8).wstring(); }

// Edge from its registered application path, else its usual install folders.
std::optional<std::filesystem::path> edge_program() {
  wchar_t value[MAX_PATH];
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe",
                   nullptr, RRF_RT_REG_SZ, nullptr, value, &size) == ERROR_SUCCESS) {
    std::filesystem::path path(value);
    std::error_code error;
    if (path.is_absolute() && std::filesystem::is_regular_file(path, error)) return path;
  }
  for (const wchar_t* variable : {L"ProgramFiles(x86)", L"ProgramFiles"}) {
    wchar_t folder[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(variable, folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) continue;
    std::filesystem::path path = std::filesystem::path(folder) / L"Microsoft" / L"Edge" / L"Application" / L"msedge.exe";
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) return path;
  }
  return std::nullopt;
}

}  // namespace

bool open_in_browser(std::string_view address) {
  if (!is_web_address(address)) {
    common::log_warning(fmt::format("not opened, not a web address: {}", address));
    return false;
  }
  return shell_open(wide(address), address);
}

bool open_page_file_in_browser(const std::filesystem::path& page) {
  return shell_open(page.wstring(), common::utf8_of(page));
}

bool open_page_file_as_app_window(const std::filesystem::path& page) {
  if (const auto edge = edge_program()) {
    // The page file holds the token; only its path is on the command line,
    // which every user of the machine can read.
    std::wstring command_line =
        L"\"" + edge->wstring() + L"\" \"--app=" + wide(file_address(page)) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(edge->c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process)) {
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
      return true;
    }
    common::log_warning(fmt::format("cannot start Edge: {}",
                                    std::system_category().message(static_cast<int>(GetLastError()))));
  }
  return open_page_file_in_browser(page);
}

}  // namespace tabrivo::app
