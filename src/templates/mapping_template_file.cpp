#include "templates/mapping_template_file.h"

#include <fmt/format.h>

#include <system_error>

#include "common/display_error.h"
#include "common/log.h"
#include "templates/template_texts.h"
#include "user_files/private_file.h"
#include "user_files/user_folders.h"

namespace tabrivo::templates {
namespace {

std::optional<Json> parse_json(const std::string& text) {
  Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

bool is_blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

[[noreturn]] void fail(std::string_view text_format, const std::filesystem::path& path,
                       std::string detail) {
  throw common::DisplayError(fmt::format(fmt::runtime(text_format), path.string()),
                             std::move(detail));
}

}  // namespace

MappingTemplateFile::MappingTemplateFile(const std::filesystem::path& folder)
    : path_(folder / kTemplateFileName),
      backup_path_(folder / kBackupFileName),
      lock_path_(folder / kLockFileName) {}

MappingTemplateFile MappingTemplateFile::in_data_folder() {
  MappingTemplateFile file(user_files::data_folder());
  file.carry_over_from(user_files::shared_temp_folder());
  return file;
}

bool MappingTemplateFile::carry_over_from(const std::filesystem::path& legacy_folder) const {
  std::error_code error;
  if (std::filesystem::symlink_status(path_, error).type() !=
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
  const std::optional<Json> content = parse_json(read.text);
  if (!content || !content->is_object()) {
    common::log_warning(
        fmt::format("earlier template file {} not carried over: not a JSON object", legacy.string()));
    return false;
  }
  try {
    const user_files::FileLock lock(lock_path_);
    if (!user_files::create_file_if_missing(path_, read.text)) return false;
  } catch (const std::exception& failure) {
    common::log_warning(fmt::format("earlier template file {} not carried over: {}",
                                    legacy.string(), failure.what()));
    return false;
  }
  common::log_info(fmt::format("carried over the templates of {} into {}", legacy.string(),
                               path_.string()));
  return true;
}

std::optional<Json> MappingTemplateFile::find(std::string_view file_path,
                                              std::string_view sheet_type) const {
  return find(file_path, {}, sheet_type, {});
}

std::optional<Json> MappingTemplateFile::find(std::string_view file_path, std::string_view sheet,
                                              std::string_view sheet_type,
                                              const std::function<bool()>& is_first_sheet) const {
  user_files::FileRead read = user_files::read_whole_file(path_);
  if (read.status == user_files::ReadStatus::Missing) {
    try {
      const user_files::FileLock lock(lock_path_);
      user_files::create_file_if_missing(path_, "{}");
    } catch (const std::exception& error) {
      common::log_warning(fmt::format("template file {}: {}", path_.string(), error.what()));
    }
    return std::nullopt;
  }
  if (read.status == user_files::ReadStatus::Failed ||
      read.status == user_files::ReadStatus::Refused) {
    common::log_warning(fmt::format("template file {}: {}", path_.string(), read.error));
    return std::nullopt;
  }

  const std::optional<Json> content = parse_json(read.text);
  if (!content || !content->is_object()) return std::nullopt;
  const auto entry = content->find(file_path);
  if (entry == content->end() || !entry->is_object()) return std::nullopt;
  if (!sheet.empty()) {
    const auto sheets = entry->find(kSheetsMember);
    if (sheets != entry->end() && sheets->is_object()) {
      const auto own = sheets->find(sheet);
      if (own != sheets->end() && own->is_object()) {
        const auto found = own->find(sheet_type);
        if (found == own->end()) return std::nullopt;
        return *found;
      }
    }
    if (!is_first_sheet || !is_first_sheet()) return std::nullopt;
  }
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
  std::optional<user_files::FileLock> lock;
  try {
    lock.emplace(lock_path_);
  } catch (const std::exception& error) {
    fail(texts::kFileUnwritable, path_, error.what());
  }

  const user_files::FileRead read = user_files::read_whole_file(path_);
  if (read.status == user_files::ReadStatus::Failed) {
    fail(texts::kFileUnreadable, path_, read.error);
  }
  if (read.status == user_files::ReadStatus::Refused) {
    throw common::DisplayError(fmt::format(fmt::runtime(texts::kFileRefused), read.error),
                               read.error);
  }

  Json content = Json::object();
  if (read.status == user_files::ReadStatus::Read && !is_blank(read.text)) {
    if (std::optional<Json> parsed = parse_json(read.text)) {
      if (parsed->is_object()) {
        content = std::move(*parsed);
      } else if (!parsed->is_null()) {
        fail(texts::kFileNotObject, path_, "template file holds JSON that is not an object");
      }
    } else {
      // Not JSON: the save replaces it, but the user's earlier templates may
      // still be recoverable by hand, so keep the old bytes first.
      try {
        user_files::replace_file(backup_path_, read.text);
      } catch (const std::exception& error) {
        fail(texts::kBackupFailed, path_, error.what());
      }
      common::log_warning(fmt::format("template file {} was not valid JSON; kept it as {}",
                                      path_.string(), backup_path_.string()));
    }
  }

  Json former = content.contains(file_path) ? std::move(content[file_path]) : Json::object();
  if (!former.is_object()) former = Json::object();
  Json sheets = former.contains(kSheetsMember) ? std::move(former[kSheetsMember]) : Json();
  if (!sheets.is_object()) sheets = Json();
  Json entry = Json::object();
  Json typed = Json::object();
  typed[sheet_type] = std::move(mapping_template);
  if (sheet.empty()) {
    entry = std::move(typed);
  } else {
    // The path-alone template stays beside the sheets: it still serves the
    // first sheet until that one is saved.
    for (auto& [key, value] : former.items()) entry[key] = std::move(value);
    if (sheets.is_null()) sheets = Json::object();
    sheets[sheet] = std::move(typed);
  }
  if (!sheets.is_null()) entry[kSheetsMember] = std::move(sheets);
  content[file_path] = std::move(entry);

  std::string text;
  try {
    text = format_template_file(content);
  } catch (const Json::exception& error) {
    fail(texts::kFileUnwritable, path_, error.what());
  }
  try {
    user_files::replace_file(path_, text);
  } catch (const std::exception& error) {
    fail(texts::kFileUnwritable, path_, error.what());
  }
}

// nlohmann's dump(2) already writes exactly this layout (checked byte for
// byte by the tests), so no serializer of our own is needed.
std::string format_template_file(const Json& content) { return content.dump(2); }

}  // namespace tabrivo::templates
