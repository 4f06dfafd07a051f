/*
 * Reads, replaces, creates and locks single files through Win32. Reading opens a file once, checks
 * it through that handle and reports the outcome as a status, while the writing functions and the
 * lock throw std::system_error when a system call fails. Both writing functions start from
 * create_exclusive and pass the new file to fill_new_file, which also closes it. replace_file then
 * renames its finished file over the target, whereas create_file_if_missing writes at the final
 * path directly.
 */
#include "user_files/private_file.h"

#include <windows.h>
// After windows.h: needs its types.
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <vector>

#include "common/path_text.h"
#include "user_files/user_files_texts.h"

namespace tabrivo::user_files {
namespace {

[[noreturn]] void throw_last_error(const std::string& what) {
  throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

std::string name_of(const std::filesystem::path& path) { return common::utf8_of(path); }

// Closes on every path out.
class Handle {
 public:
  explicit Handle(HANDLE handle) noexcept : handle_(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE get() const noexcept { return handle_; }
  // CreateFileW reports failure as INVALID_HANDLE_VALUE, other Win32 calls as null, so both count
  // as no handle.
  bool valid() const noexcept { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }

  void close(const std::string& what) {
    const HANDLE handle = handle_;
    // Cleared before the close, so the destructor does not close the same handle again, even when
    // this throws.
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle)) throw_last_error(what);
  }

 private:
  HANDLE handle_;
};

// CREATE_NEW fails on anything already there, a link included, so a
// planted link is never written through.
HANDLE create_exclusive(const std::filesystem::path& path) {
  // Share mode 0 keeps others from opening the file until the handle is closed, so nobody reads it
  // half written.
  return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void fill_new_file(Handle& file, std::string_view bytes, const std::string& name) {
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit count, so large content goes out in pieces: 2.5 GiB becomes 1 GiB,
    // 1 GiB and 0.5 GiB.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr)) throw_last_error("write " + name);
    // Advances by what was really written, so a short write continues from where it stopped.
    bytes.remove_prefix(written);
  }
  // Flushed before closing, so that replace_file does not rename a file whose bytes are still only
  // in the cache.
  if (!FlushFileBuffers(file.get())) throw_last_error("flush " + name);
  // Closed here rather than in the destructor, which would drop an error. replace_file also needs
  // this, since a file open with share mode 0 cannot be renamed.
  file.close("close " + name);
}

FileRead refused(std::string_view text, const std::filesystem::path& path) {
  // The text is a variable, not a literal fmt can check while compiling, hence fmt::runtime.
  return {ReadStatus::Refused, {}, fmt::format(fmt::runtime(text), name_of(path))};
}

}  // namespace

FileRead read_whole_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, not what it points
  // to, so it is seen and refused below.
  const Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    // A missing file or parent folder gets its own status, so callers can tell it from a file that
    // exists but cannot be opened.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {ReadStatus::Missing, {}, {}};
    return {ReadStatus::Failed, {}, std::system_category().message(static_cast<int>(error))};
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info)) {
    return {ReadStatus::Failed, {}, std::system_category().message(static_cast<int>(GetLastError()))};
  }
  // The attributes come from the open handle, so they describe the very object read below, even if
  // the path is changed meanwhile.
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return refused(texts::kSymbolicLink, path);
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || GetFileType(file.get()) != FILE_TYPE_DISK) {
    return refused(texts::kNotAFile, path);
  }
  // The size arrives in two 32-bit halves: high 1 and low 5 give 4294967301.
  const std::uint64_t size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (size > max_bytes) return refused(texts::kTooLarge, path);

  std::string text;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    DWORD count = 0;
    if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr)) {
      return {ReadStatus::Failed, {}, std::system_category().message(static_cast<int>(GetLastError()))};
    }
    // A successful read of zero bytes is the end of the file.
    if (count == 0) break;
    text.append(buffer.data(), count);
    // It may have grown since it was measured.
    if (text.size() > max_bytes) return refused(texts::kTooLarge, path);
  }
  return {ReadStatus::Read, std::move(text), {}};
}

// The new content is built in a sibling file and then renamed over the target, so a reader opening
// the path finds the old content or the new, not a mixture. A sibling is on the same volume, which
// a rename needs.
void replace_file(const std::filesystem::path& path, std::string_view bytes) {
  // Shared by all threads, so two of them replacing the same file at once get different names.
  static std::atomic<unsigned> next_suffix{0};
  std::filesystem::path beside;
  HANDLE handle = INVALID_HANDLE_VALUE;
  // A name left by a crashed earlier run is skipped, never reused.
  for (int attempt = 0; handle == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
    beside = path;
    // For example, process 4312 replacing "a.json" first tries "a.json.4312-0.tmp".
    beside += "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(next_suffix++) + ".tmp";
    handle = create_exclusive(beside);
    // Only a taken name is worth another attempt; an error such as a missing folder would recur
    // for each suffix.
    if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
      throw_last_error("create " + name_of(beside));
    }
  }
  if (handle == INVALID_HANDLE_VALUE) throw_last_error("create a new file beside " + name_of(path));

  Handle file(handle);
  try {
    fill_new_file(file, bytes, name_of(beside));
    // Replaces a link at the target rather than writing through it, and is
    // written through to the disk before it returns.
    if (!MoveFileExW(beside.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      throw_last_error("rename " + name_of(beside));
    }
  } catch (...) {
    DeleteFileW(beside.c_str());
    throw;
  }
}

// The creation is itself the test for existence, so of two processes racing here just one gets
// true. On false the existing file is left untouched.
bool create_file_if_missing(const std::filesystem::path& path, std::string_view bytes) {
  Handle file(create_exclusive(path));
  if (!file.valid()) {
    if (GetLastError() == ERROR_FILE_EXISTS) return false;
    throw_last_error("create " + name_of(path));
  }
  fill_new_file(file, bytes, name_of(path));
  return true;
}

FileLock::FileLock(const std::filesystem::path& lock_path) {
  // OPEN_ALWAYS creates the lock file on first use. Full sharing lets other processes open it too,
  // so they wait in LockFileEx instead of failing here.
  HANDLE handle = CreateFileW(lock_path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw_last_error("open " + name_of(lock_path));
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // Closed by hand, because the destructor does not run for an object whose constructor throws.
    CloseHandle(handle);
    throw std::system_error(std::make_error_code(std::errc::too_many_symbolic_link_levels),
                            "open " + name_of(lock_path));
  }
  // The whole file, exclusively; waits while another process holds it.
  OVERLAPPED whole{};
  if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
    // Saved first, since CloseHandle may overwrite the last error.
    const DWORD error = GetLastError();
    CloseHandle(handle);
    throw std::system_error(static_cast<int>(error), std::system_category(), "lock " + name_of(lock_path));
  }
  handle_ = handle;
}

FileLock::~FileLock() {
  // Closing the handle releases the lock.
  CloseHandle(static_cast<HANDLE>(handle_));
}

}  // namespace tabrivo::user_files
