// Whole-file reads and writes for the template file. A write goes to a new
// file beside the target and is renamed over it, so a reader (in this or
// another process) sees the old content or the new, never a cut-off part,
// and a failed write leaves the old content in place.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tabrivo::templates::detail {

enum class ReadStatus { Read, Missing, Failed };

struct FileRead {
  ReadStatus status = ReadStatus::Failed;
  std::string text;   // the whole file when Read
  std::string error;  // what went wrong when Failed, for the log
};

FileRead read_whole_file(const std::filesystem::path& path);

// Replaces the content of `path` with `bytes`, creating it if missing.
// Throws std::system_error; on failure `path` is unchanged and the new file
// beside it is removed.
void replace_file(const std::filesystem::path& path, std::string_view bytes);

// Creates `path` holding `bytes` unless something is there already (then
// returns false and touches nothing). Throws std::system_error otherwise.
bool create_file_if_missing(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tabrivo::templates::detail
