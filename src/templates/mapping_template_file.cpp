#include "templates/mapping_template_file.h"

#include <fmt/format.h>

#include <mutex>
#include <system_error>

#include "common/display_error.h"
#include "common/log.h"
#include "templates/file_replace.h"
#include "templates/template_texts.h"

namespace tabrivo::templates {
namespace {

// One lock for every template file of the process: saves are rare and short,
// and a lookup-created {} must not overwrite a save that lands between its
// check and its write.
std::mutex& file_mutex() {
  static std::mutex mutex;
  return mutex;
}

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
    : path_(folder / kTemplateFileName), backup_path_(folder / kBackupFileName) {}

MappingTemplateFile MappingTemplateFile::in_temp_folder() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) {
    throw common::DisplayError(std::string(texts::kNoTempFolder),
                               "temporary folder: " + error.message());
  }
  return MappingTemplateFile(folder);
}

std::optional<Json> MappingTemplateFile::find(std::string_view file_path,
                                              std::string_view sheet_type) const {
  detail::FileRead read = detail::read_whole_file(path_);
  if (read.status == detail::ReadStatus::Missing) {
    try {
      const std::lock_guard lock(file_mutex());
      detail::create_file_if_missing(path_, "{}");
    } catch (const std::exception& error) {
      common::log_warning(fmt::format("template file {}: {}", path_.string(), error.what()));
    }
    return std::nullopt;
  }
  if (read.status == detail::ReadStatus::Failed) {
    common::log_warning(fmt::format("template file {}: {}", path_.string(), read.error));
    return std::nullopt;
  }

  const std::optional<Json> content = parse_json(read.text);
  if (!content || !content->is_object()) return std::nullopt;
  const auto entry = content->find(file_path);
  if (entry == content->end() || !entry->is_object()) return std::nullopt;
  const auto found = entry->find(sheet_type);
  if (found == entry->end()) return std::nullopt;
  return *found;
}

void MappingTemplateFile::save(const std::string& file_path, const std::string& sheet_type,
                               Json mapping_template) const {
  const std::lock_guard lock(file_mutex());

  const detail::FileRead read = detail::read_whole_file(path_);
  if (read.status == detail::ReadStatus::Failed) {
    fail(texts::kFileUnreadable, path_, read.error);
  }

  Json content = Json::object();
  if (read.status == detail::ReadStatus::Read && !is_blank(read.text)) {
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
        detail::replace_file(backup_path_, read.text);
      } catch (const std::exception& error) {
        fail(texts::kBackupFailed, path_, error.what());
      }
      common::log_warning(fmt::format("template file {} was not valid JSON; kept it as {}",
                                      path_.string(), backup_path_.string()));
    }
  }

  Json entry = Json::object();
  entry[sheet_type] = std::move(mapping_template);
  content[file_path] = std::move(entry);

  std::string text;
  try {
    text = format_template_file(content);
  } catch (const Json::exception& error) {
    fail(texts::kFileUnwritable, path_, error.what());
  }
  try {
    detail::replace_file(path_, text);
  } catch (const std::exception& error) {
    fail(texts::kFileUnwritable, path_, error.what());
  }
}

// nlohmann's dump(2) already writes exactly this layout (checked byte for
// byte by the tests), so no serializer of our own is needed.
std::string format_template_file(const Json& content) { return content.dump(2); }

}  // namespace tabrivo::templates
