// One JSON object kept whole in a file of the user's data folder, the way
// the saved templates and the remembered layouts are kept: every write
// replaces the file whole (written beside it, then renamed), so a reader
// never sees half a file; a change (read, change, write) runs under a flock
// on "<name>.lock" beside it, so changes in any number of threads and
// processes run one at a time and none is lost; content that is not JSON is
// kept as "<name>.bak" before a change replaces it; a symbolic link or
// another user's file in its place is refused, never followed.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <cstdint>
#include <string_view>

#include "common/json.h"

namespace tabrivo::templates {

// The user-facing texts of a file's failures; each holds one {}: the file's
// path, or for `refused` why it was refused (naming the file).
struct JsonFileTexts {
  std::string_view not_object;
  std::string_view unreadable;
  std::string_view unwritable;
  std::string_view refused;
  std::string_view backup_failed;
};

enum class WhenMissing { Leave, CreateEmpty };

// Saved mappings and remembered layouts: a few KiB an entry, thousands of
// entries at most.
inline constexpr std::uint64_t kMaxJsonObjectFileBytes = 16ULL << 20;

class JsonObjectFile {
 public:
  // The file `file_name` inside `folder`; nothing is touched until used.
  // `texts` must outlive the object (they are the callers' constants).
  JsonObjectFile(const std::filesystem::path& folder, std::string_view file_name, const JsonFileTexts& texts);

  const std::filesystem::path& path() const noexcept { return path_; }
  const std::filesystem::path& backup_path() const noexcept { return backup_path_; }
  const std::filesystem::path& lock_path() const noexcept { return lock_path_; }

  // The content when the file holds a JSON object; nullopt for every other
  // case (missing, not JSON, refused, unreadable), failures logged. A missing
  // file is created holding {} when asked. Throws DisplayError naming the
  // file only when it is larger than kMaxJsonObjectFileBytes: no file the
  // program writes comes near that, and parsing it would take many times
  // its size in memory.
  std::optional<Json> read_object(WhenMissing when_missing = WhenMissing::Leave) const;

  // Reads the object (an empty, blank or null file, or one that is not JSON,
  // as {}), lets `change` change it and writes it back, all under the lock.
  // Throws DisplayError (this file's texts) when the file cannot be read or
  // written, is refused, or holds JSON that is neither an object nor null;
  // the file is then unchanged. Whatever `change` throws leaves it unchanged
  // too.
  void update(const std::function<void(Json&)>& change) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path backup_path_;
  std::filesystem::path lock_path_;
  const JsonFileTexts* texts_;
};

// The files' text: two-space indentation, one member or element per line,
// key order kept, non-ASCII written as UTF-8, [] and {} for empty values, no
// line break at the end.
std::string format_json_file(const Json& content);

}  // namespace tabrivo::templates
