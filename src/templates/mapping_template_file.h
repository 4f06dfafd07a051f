// The template file "tabrivo_temp.json": every saved mapping template, keyed
// by the exact source workbook path, then by the one sheet type last saved
// for it. The program never deletes it.
//
// A template saved for one sheet of a workbook sits in the path's entry
// under "sheets", then the sheet name, then the one sheet type last saved
// for that sheet:
//   {"/d/账套.xlsx": {"序时账": {...},
//                     "sheets": {"甲公司": {"序时账": {...}}, "乙公司": {...}}}}
// A sheet type directly in the entry was saved for the path alone, as files
// written before a workbook's sheets were listed one by one hold them; it
// serves the workbook's first sheet while that sheet has no entry of its own.
//
// It is a JsonObjectFile: saves run one at a time across threads and
// processes (flock on "tabrivo_temp.json.lock"), every write replaces the
// file whole, content that is not JSON is kept as "tabrivo_temp.json.bak",
// and a symbolic link or another user's file in its place is refused.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "templates/json_object_file.h"

namespace tabrivo::templates {

inline constexpr std::string_view kTemplateFileName = "tabrivo_temp.json";
// The member of a path's entry holding its templates sheet by sheet; no
// sheet type has this name.
inline constexpr const char* kSheetsMember = "sheets";

class MappingTemplateFile {
 public:
  // The template file inside `folder`. Nothing is touched until used.
  explicit MappingTemplateFile(const std::filesystem::path& folder);

  // The template file in the user's data folder (user_files/user_folders.h).
  // When it has none yet, the file an earlier version kept in the shared
  // temporary folder is carried over once, if it is the user's own. Throws
  // DisplayError when the data folder cannot be made or is not the user's.
  static MappingTemplateFile in_data_folder();

  // Copies the template file of `legacy_folder` into a missing template
  // file here, if that one is a regular file of the user holding a JSON
  // object. Returns whether it did; failures are only logged.
  bool carry_over_from(const std::filesystem::path& legacy_folder) const;

  const std::filesystem::path& path() const noexcept { return file_.path(); }
  const std::filesystem::path& backup_path() const noexcept { return file_.backup_path(); }

  // The template saved for exactly this path and sheet type; nullopt for
  // every way of not finding one (no file, not JSON, another sheet type, an
  // unreadable file). A missing file is created holding {}. Never throws;
  // failures go to the log. Safe to call from any thread.
  std::optional<Json> find(std::string_view file_path, std::string_view sheet_type) const;

  // The template saved for this sheet and sheet type; when the sheet has no
  // entry of its own and `is_first_sheet()` says it is the workbook's first
  // sheet, the one saved for the path alone. An empty `sheet` is the path
  // alone. `is_first_sheet` runs only when that fallback is needed.
  std::optional<Json> find(std::string_view file_path, std::string_view sheet, std::string_view sheet_type,
                           const std::function<bool()>& is_first_sheet) const;

  // Makes {sheet_type: mapping_template} the entry of `file_path`: an
  // existing entry keeps its place, a new one goes last. Throws DisplayError
  // when the file cannot be read or written or holds JSON that is neither an
  // object nor null; the file is then unchanged. Safe to call from any
  // thread.
  void save(const std::string& file_path, const std::string& sheet_type,
            Json mapping_template) const;

  // Makes {sheet_type: mapping_template} the entry of `sheet` in the path's
  // "sheets"; the path's other sheets and its template for the path alone
  // stay. An empty `sheet` saves for the path alone (its "sheets" stay).
  void save(const std::string& file_path, const std::string& sheet, const std::string& sheet_type,
            Json mapping_template) const;

 private:
  JsonObjectFile file_;
};

}  // namespace tabrivo::templates
