/*
 * Keeps mapping templates in one JSON file, by workbook path, then optionally by sheet, then by
 * sheet type. A lookup reads the whole object through file_ and walks down it, turning each miss
 * into nullopt; a save runs inside file_.update and rebuilds only that path's entry. The shorter
 * overloads of find and save pass an empty sheet to the longer ones, which hold the rules. The
 * carry-over in in_data_folder has to come before the first find, because find creates an empty
 * file and an existing file stops the carry-over.
 */
#include "templates/mapping_template_file.h"

#include <fmt/format.h>

#include <system_error>

#include "common/log.h"
#include "templates/template_texts.h"
#include "user_files/private_file.h"
#include "user_files/user_folders.h"

namespace tabrivo::templates {
namespace {

// Matched by position: all five have the same type, so a swapped pair would compile and show the
// wrong message.
constexpr JsonFileTexts kFileTexts{texts::kFileNotObject, texts::kFileUnreadable, texts::kFileUnwritable,
                                   texts::kFileRefused, texts::kBackupFailed};

}  // namespace

MappingTemplateFile::MappingTemplateFile(const std::filesystem::path& folder)
    : file_(folder, kTemplateFileName, kFileTexts) {}

MappingTemplateFile MappingTemplateFile::in_data_folder() {
  MappingTemplateFile file(user_files::data_folder());
  file.carry_over_from(user_files::shared_temp_folder());
  return file;
}

bool MappingTemplateFile::carry_over_from(const std::filesystem::path& legacy_folder) const {
  std::error_code error;
  // symlink_status does not follow links, so even a dangling link counts as present and is left
  // alone. If the status cannot be read, the type is not not_found either, and nothing is copied.
  if (std::filesystem::symlink_status(path(), error).type() !=
      std::filesystem::file_type::not_found) {
    return false;
  }
  const std::filesystem::path legacy = legacy_folder / kTemplateFileName;
  // Read refuses links and files of other users, so nobody can slip their
  // own templates (or a link to a file of ours) in through the shared folder.
  const user_files::FileRead read = user_files::read_whole_file(legacy);
  if (read.status == user_files::ReadStatus::Missing) return false;
  if (read.status != user_files::ReadStatus::Read) {
    common::log_warning(fmt::format("earlier template file {} not carried over: {}",
                                    legacy.string(), read.error));
    return false;
  }
  // With exceptions off, broken JSON gives a discarded value, which is not an object, so the one
  // test below covers both cases.
  const Json content = Json::parse(read.text, nullptr, /*allow_exceptions=*/false);
  if (!content.is_object()) {
    common::log_warning(
        fmt::format("earlier template file {} not carried over: not a JSON object", legacy.string()));
    return false;
  }
  try {
    // The check at the top ran without the lock, so another process may have created the file
    // since. Creating it only if missing, under the lock that saves use, keeps such a file from
    // being overwritten.
    const user_files::FileLock lock(file_.lock_path());
    if (!user_files::create_file_if_missing(path(), read.text)) return false;
  } catch (const std::exception& failure) {
    common::log_warning(fmt::format("earlier template file {} not carried over: {}",
                                    legacy.string(), failure.what()));
    return false;
  }
  common::log_info(fmt::format("carried over the templates of {} into {}", legacy.string(),
                               path().string()));
  return true;
}

std::optional<Json> MappingTemplateFile::find(std::string_view file_path,
                                              std::string_view sheet_type) const {
  return find(file_path, {}, sheet_type, {});
}

std::optional<Json> MappingTemplateFile::find(std::string_view file_path, std::string_view sheet,
                                              std::string_view sheet_type,
                                              const std::function<bool()>& is_first_sheet) const {
  const std::optional<Json> content = file_.read_object(WhenMissing::CreateEmpty);
  if (!content) return std::nullopt;
  const auto entry = content->find(file_path);
  if (entry == content->end() || !entry->is_object()) return std::nullopt;
  if (!sheet.empty()) {
    const auto sheets = entry->find(kSheetsMember);
    if (sheets != entry->end() && sheets->is_object()) {
      const auto own = sheets->find(sheet);
      if (own != sheets->end() && own->is_object()) {
        // Once a sheet has an object of its own, that object alone decides: a type missing from it
        // gives nullopt, even if the path's own entry holds that type.
        const auto found = own->find(sheet_type);
        if (found == own->end()) return std::nullopt;
        return *found;
      }
    }
    // An empty function counts as "not the first sheet", so the path's template is then not
    // offered.
    if (!is_first_sheet || !is_first_sheet()) return std::nullopt;
  }
  // Without this, asking for a type named "sheets" would return the whole map of sheets as if it
  // were a template.
  if (sheet_type == kSheetsMember) return std::nullopt;
  const auto found = entry->find(sheet_type);
  if (found == entry->end()) return std::nullopt;
  return *found;
}

void MappingTemplateFile::save(const std::string& file_path, const std::string& sheet_type,
                               Json mapping_template) const {
  save(file_path, {}, sheet_type, std::move(mapping_template));
}

void MappingTemplateFile::save(const std::string& file_path, const std::string& sheet,
                               const std::string& sheet_type, Json mapping_template) const {
  file_.update([&](Json& content) {
    Json former = content.contains(file_path) ? std::move(content[file_path]) : Json::object();
    if (!former.is_object()) former = Json::object();
    // Null stands for "no sheets" from here on. The move leaves a null member in `former`; the
    // loop below may copy it, and the final assignment of `sheets` overwrites it.
    Json sheets = former.contains(kSheetsMember) ? std::move(former[kSheetsMember]) : Json();
    if (!sheets.is_object()) sheets = Json();
    Json entry = Json::object();
    Json typed = Json::object();
    typed[sheet_type] = std::move(mapping_template);
    // Saving for the path alone starts from an empty entry, so a template of another type saved
    // there before is dropped.
    if (sheet.empty()) {
      entry = std::move(typed);
    } else {
      // The path-alone template stays beside the sheets: it still serves the
      // first sheet until that one is saved.
      for (auto& [key, value] : former.items()) entry[key] = std::move(value);
      if (sheets.is_null()) sheets = Json::object();
      // Replaces all the sheet held, so only the type saved last remains for it.
      sheets[sheet] = std::move(typed);
    }
    if (!sheets.is_null()) entry[kSheetsMember] = std::move(sheets);
    content[file_path] = std::move(entry);
  });
}

}  // namespace tabrivo::templates
