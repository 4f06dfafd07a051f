#include "help/viewer_process.h"

#include <windows.h>
// After windows.h: needs its types.
#include <fmt/format.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "common/display_error.h"
#include "common/path_text.h"
#include "help/help_texts.h"

namespace tabrivo::help::detail {
namespace {

// The viewers started and not yet reaped, by process id: the handle keeps
// the id from being reused by another process until reap_viewer closes it.
struct Viewers {
  std::mutex mutex;
  std::map<pid_t, HANDLE> handles;
};

Viewers& viewers() {
  static Viewers table;
  return table;
}

HANDLE handle_of(pid_t viewer) {
  Viewers& table = viewers();
  const std::lock_guard lock(table.mutex);
  const auto found = table.handles.find(viewer);
  return found == table.handles.end() ? nullptr : found->second;
}

// One argument quoted by the rules CommandLineToArgvW reads it back with:
// backslashes are literal except before a quote.
std::wstring quoted(const std::wstring& argument) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  out += L'"';
  return out;
}

std::optional<std::filesystem::path> existing_file(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error)) return path;
  return std::nullopt;
}

// A bare program name is looked up in the Windows folder, its System32 and
// then the absolute folders of PATH, never in the current folder, where a
// file planted next to the user's documents could be started instead.
std::optional<std::filesystem::path> find_program(const std::string& program) {
  const std::filesystem::path named = common::path_from_utf8(program);
  if (named.has_parent_path()) return existing_file(named);
  wchar_t windows[MAX_PATH];
  const UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    const std::filesystem::path folder(windows);
    if (auto found = existing_file(folder / named)) return found;
    if (auto found = existing_file(folder / L"System32" / named)) return found;
  }
  const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  std::wstring path(size, L'\0');
  path.resize(GetEnvironmentVariableW(L"PATH", path.data(), size));
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find(L';', start), path.size());
    const std::filesystem::path folder(path.substr(start, end - start));
    if (folder.is_absolute()) {
      if (auto found = existing_file(folder / named)) return found;
    }
    start = end + 1;
  }
  return std::nullopt;
}

// Asks the viewer to close by closing its top-level windows, as the user
// would; Windows has no polite signal for a process.
BOOL CALLBACK close_window_of(HWND window, LPARAM process) {
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == static_cast<DWORD>(process)) PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

}  // namespace

pid_t start_viewer(const std::string& program, const std::filesystem::path& file) {
  const std::optional<std::filesystem::path> found = find_program(program);
  if (!found) {
    throw common::DisplayError(std::string(texts::kExecuteFailedPrefix) + program,
                               fmt::format("{}: not found", program));
  }
  std::wstring command_line = quoted(found->wstring()) + L" " + quoted(file.wstring());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // No inherited handles: our sockets and files stay ours, and the viewer
  // never writes into a transport that uses our standard output.
  if (!CreateProcessW(found->c_str(), command_line.data(), nullptr, nullptr, FALSE,
                      CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup,
                      &process)) {
    const DWORD error = GetLastError();
    throw common::DisplayError(std::string(texts::kExecuteFailedPrefix) + program,
                               fmt::format("{}: {}", program, std::system_category().message(static_cast<int>(error))));
  }
  CloseHandle(process.hThread);
  const auto viewer = static_cast<pid_t>(process.dwProcessId);
  Viewers& table = viewers();
  const std::lock_guard lock(table.mutex);
  table.handles[viewer] = process.hProcess;
  return viewer;
}

int wait_for_exit(pid_t viewer) {
  const HANDLE handle = handle_of(viewer);
  if (handle == nullptr) return 0;  // not ours: nothing to report
  WaitForSingleObject(handle, INFINITE);
  DWORD status = 0;
  if (!GetExitCodeProcess(handle, &status)) return 0;
  return static_cast<int>(status);
}

void reap_viewer(pid_t viewer) {
  Viewers& table = viewers();
  const std::lock_guard lock(table.mutex);
  const auto found = table.handles.find(viewer);
  if (found == table.handles.end()) return;
  CloseHandle(found->second);
  table.handles.erase(found);
}

void signal_viewer(pid_t viewer, bool force) {
  const HANDLE handle = handle_of(viewer);
  if (handle == nullptr) return;
  if (force) {
    // The status a signal-ended viewer reports on Linux: not a failure.
    TerminateProcess(handle, 0);
  } else {
    EnumWindows(&close_window_of, static_cast<LPARAM>(viewer));
  }
}

}  // namespace tabrivo::help::detail
