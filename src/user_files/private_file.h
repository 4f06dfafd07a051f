// Whole-file reads and writes of the user's own files. A write goes to a new
// file (mode 0600, created exclusively) beside the target and is renamed over
// it, so a reader (in this or another process) sees the old content or the
// new, never a cut-off part, a failed write leaves the old content in place,
// and a symbolic link at the target is replaced, never written through. A
// read refuses a symbolic link and a file of another user.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tabrivo::user_files {

// Refused: a symbolic link, not a regular file, or another user's file;
// `error` is then the text for the user, naming the file.
enum class ReadStatus { Read, Missing, Failed, Refused };

struct FileRead {
  ReadStatus status = ReadStatus::Failed;
  std::string text;   // the whole file when Read
  std::string error;  // what went wrong when Failed (for the log) or Refused
};

// The files kept here are small (saved and remembered mappings, bounded by
// what the program writes); a larger one was not written by it and is
// refused rather than read into memory.
inline constexpr std::uint64_t kMaxPrivateFileBytes = 256ULL << 20;

FileRead read_whole_file(const std::filesystem::path& path, std::uint64_t max_bytes = kMaxPrivateFileBytes);

// Replaces the content of `path` with `bytes`, creating it if missing.
// Throws std::system_error; on failure `path` is unchanged and the new file
// beside it is removed.
void replace_file(const std::filesystem::path& path, std::string_view bytes);

// Creates `path` holding `bytes` unless something is there already (then
// returns false and touches nothing). Throws std::system_error otherwise.
bool create_file_if_missing(const std::filesystem::path& path, std::string_view bytes);

// An exclusive lock on `lock_path` (flock, or LockFileEx on Windows; created
// 0600 when missing), held
// until destruction, so a read-change-write of a file beside it is one step
// across processes. Blocks while another holder has it. Throws
// std::system_error when the lock file cannot be opened (a symbolic link
// included).
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& lock_path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
#ifdef _WIN32
  void* handle_ = nullptr;  // the lock file's HANDLE (LockFileEx)
#else
  int fd_ = -1;
#endif
};

}  // namespace tabrivo::user_files
