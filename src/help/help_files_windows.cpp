/*
 * Writes the help bytes to a temporary file, copies that file to the one the viewer shows, and
 * returns the second path. Both outputs go through open_for_replacing, which examines the opened
 * file before emptying it. Failures in the first file throw, while copy_contents returns its
 * failure as text for the log. The File class owns each handle, so early returns and exceptions
 * close it.
 */
#include "help/help_files.h"

#include <windows.h>
// After windows.h: needs its types.
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "common/display_error.h"
#include "common/log.h"
#include "common/path_text.h"
#include "help/help_settings.h"
#include "help/help_texts.h"

namespace tabrivo::help {
namespace {

// Reads the calling thread's last error code, which a later Windows call may overwrite.
std::string last_error_text() { return std::system_category().message(static_cast<int>(GetLastError())); }

// A handle closed on every path.
class File {
 public:
  explicit File(HANDLE handle) : handle_(handle) {}
  ~File() {
    if (is_open()) CloseHandle(handle_);
  }
  // The moved-from object is left closed, so the handle is closed once, by its new owner.
  File(File&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File& operator=(File&&) = delete;

  HANDLE get() const { return handle_; }
  bool is_open() const { return handle_ != INVALID_HANDLE_VALUE; }

  // Closes and reports whether the last writes reached the file.
  bool close() {
    const HANDLE handle = handle_;
    // Cleared before closing, so the destructor does not close the handle a second time even when
    // CloseHandle fails.
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != FALSE;
  }

 private:
  HANDLE handle_;
};

// Opens `path` for writing from its start, creating it if needed, but never
// through a link (a reparse point is opened as itself and refused) and never
// a folder or device. On failure returns a closed File and sets `why`.
File open_for_replacing(const std::filesystem::path& path, std::string& why) {
  // OPEN_ALWAYS keeps existing contents, so a file refused by the checks below is left as it was;
  // CREATE_ALWAYS would empty it first. Other programs may read the file while it is open here,
  // but not open it for writing.
  File file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.is_open()) {
    why = last_error_text();
    return File(INVALID_HANDLE_VALUE);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info)) {
    // Taken before the return, because closing the file there may change the error code.
    why = last_error_text();
    return File(INVALID_HANDLE_VALUE);
  }
  // The attributes come from the open handle, not from the path, so what is checked is what will
  // be written.
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    why = "it is a symbolic link";
    return File(INVALID_HANDLE_VALUE);
  }
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    why = "it is not a regular file";
    return File(INVALID_HANDLE_VALUE);
  }
  // Cuts the file at the current position, which is 0 right after opening. Without this, a shorter
  // new file would keep the tail of the old one.
  if (!SetEndOfFile(file.get())) {
    why = last_error_text();
    return File(INVALID_HANDLE_VALUE);
  }
  return file;
}

bool write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    // WriteFile takes a 32-bit length, so larger data goes out in pieces of at most 1 GiB; 2.5 GiB
    // takes three calls if each writes its full piece.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
    // Zero bytes written counts as failure, since the loop would otherwise repeat without
    // progress.
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

std::string copy_contents(const std::filesystem::path& source, const std::filesystem::path& target) {
  // Sharing allows reading alone, so this open fails while a handle with write access to the
  // source is still open. The caller therefore has to close the temporary file first.
  const File input(CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  const std::string source_name = common::utf8_of(source);
  const std::string target_name = common::utf8_of(target);
  if (!input.is_open()) return fmt::format("cannot open {}: {}", source_name, last_error_text());
  std::string why;
  File output = open_for_replacing(target, why);
  if (!output.is_open()) return fmt::format("cannot replace {}: {}", target_name, why);
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(input.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      return fmt::format("cannot read {}: {}", source_name, last_error_text());
    }
    // A successful read of zero bytes marks the end of the file.
    if (got == 0) break;
    if (!write_all(output.get(), {buffer.data(), got})) {
      return fmt::format("cannot write {}: {}", target_name, last_error_text());
    }
  }
  // Closed explicitly because the destructor would discard a failure reported at this point.
  if (!output.close()) return fmt::format("cannot write {}: {}", target_name, last_error_text());
  return {};
}

}  // namespace

std::filesystem::path write_help_files(const std::filesystem::path& folder, std::string_view help_file) {
  const std::filesystem::path temporary = folder / kTemporaryFileName;
  std::string why;
  File file = open_for_replacing(temporary, why);
  if (!file.is_open()) {
    throw common::DisplayError(std::string(texts::kCreateFailed),
                               fmt::format("{}: {}", common::utf8_of(temporary), why));
  }
  // Closed before the copy, so the copy sees every byte.
  if (!write_all(file.get(), help_file) || !file.close()) {
    throw common::DisplayError(std::string(texts::kWriteFailed),
                               fmt::format("{}: {}", common::utf8_of(temporary), last_error_text()));
  }
  const std::filesystem::path shown = folder / kShownFileName;
  const std::string copy_failure = copy_contents(temporary, shown);
  if (copy_failure.empty()) {
    common::log_info("File copied successfully");
  } else {
    common::log_warning(fmt::format("Failed to copy file: {}", copy_failure));
  }
  return shown;
}

}  // namespace tabrivo::help
