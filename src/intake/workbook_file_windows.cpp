#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "common/path_text.h"
#include "intake/workbook.h"
#include "intake/workbook_file.h"

namespace tabrivo::intake {
namespace {

std::string system_message(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
      reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide(text != nullptr ? text : L"", length);
  ::LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ')) wide.pop_back();
  return common::utf8_of(std::filesystem::path(wide)) + " (" + std::to_string(error) + ")";
}

}  // namespace

OpenedFile open_checked(const std::filesystem::path& path) {
  const std::string shown = common::utf8_of(path);
  // Others may go on reading, writing or renaming it: an export that Excel
  // or the accounting system still holds open is read as it stands rather
  // than refused. FILE_FLAG_BACKUP_SEMANTICS opens a folder too, so that it
  // is told apart below instead of failing as "access denied". CreateFileW
  // never waits for a pipe's writer: a pipe without a free instance fails
  // at once (ERROR_PIPE_BUSY).
  HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    const auto cause = error == ERROR_ACCESS_DENIED                                         ? FailureCause::NoPermission
                       : error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? FailureCause::Locked
                       : error == ERROR_PIPE_BUSY                                           ? FailureCause::NotRegularFile
                                                                                            : FailureCause::Unreadable;
    throw WorkbookOpenError("cannot open " + shown + ": " + system_message(error), cause);
  }
  // A disk file that is no folder; consoles, devices (NUL, COM1) and pipes
  // report another type.
  BY_HANDLE_FILE_INFORMATION information{};
  LARGE_INTEGER size{};
  if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !::GetFileSizeEx(handle, &size)) {
    ::CloseHandle(handle);
    throw WorkbookOpenError(shown + " is not a regular file", FailureCause::NotRegularFile);
  }
  // The descriptor owns the handle from here, the FILE the descriptor.
  const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (descriptor < 0) {
    ::CloseHandle(handle);
    throw WorkbookOpenError("cannot open " + shown, FailureCause::Unreadable);
  }
  FileHandle file(::_fdopen(descriptor, "rb"), &std::fclose);
  if (!file) {
    ::_close(descriptor);
    throw WorkbookOpenError("cannot open " + shown, FailureCause::Unreadable);
  }
  const auto bytes = static_cast<std::uint64_t>(size.QuadPart);
  if (bytes > kMaxWorkbookFileBytes) {
    throw WorkbookOpenError(shown + " holds " + std::to_string(bytes) + " bytes, more than the limit of " +
                                std::to_string(kMaxWorkbookFileBytes),
                            FailureCause::TooLarge);
  }
  return {std::move(file), bytes};
}

}  // namespace tabrivo::intake
