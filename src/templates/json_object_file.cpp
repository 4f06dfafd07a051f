/*
 * Loads and rewrites one JSON object file, with a size check ahead of each read. read_object reads
 * without the lock, which it takes only to create a missing file, and gives nullopt where the
 * content is of no use to the caller. update takes the lock before its read and holds it until the
 * new text has replaced the old, so no other holder of the lock can write between the two. Its
 * failures leave as DisplayError, built by fail from the object's own texts.
 */
#include "templates/json_object_file.h"

#include <fmt/format.h>

#include <string>

#include "common/display_error.h"
#include "common/log.h"
#include "templates/template_texts.h"
#include "user_files/private_file.h"

namespace tabrivo::templates {
namespace {

// With exceptions off, a syntax error gives a discarded value. The text "null" parses to a real
// null, so nullopt means bad syntax and nothing else.
std::optional<Json> parse_json(const std::string& text) {
  Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

// Empty text is a syntax error to the parser, so update asks this first; otherwise a blank file
// would be backed up as broken JSON.
bool is_blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

[[noreturn]] void fail(std::string_view text_format, const std::filesystem::path& path, std::string detail) {
  throw common::DisplayError(fmt::format(fmt::runtime(text_format), path.string()), std::move(detail));
}

// A file far larger than any the program writes is named to the user, not
// read (and not taken for a missing one).
void refuse_if_too_large(const std::filesystem::path& path) {
  std::error_code error;
  // symlink_status does not follow a link. A link, a folder or a missing path returns here and is
  // left for the read to classify.
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) return;
  const auto size = std::filesystem::file_size(path, error);
  // A file of exactly 16777216 bytes still passes; the shift by 20 shows that limit as 16 in the
  // message.
  if (!error && size > kMaxJsonObjectFileBytes) {
    throw common::DisplayError(fmt::format(fmt::runtime(texts::kJsonFileTooLarge), path.string(),
                                           kMaxJsonObjectFileBytes >> 20),
                               fmt::format("{}: {} bytes", path.string(), size));
  }
}

}  // namespace

JsonObjectFile::JsonObjectFile(const std::filesystem::path& folder, std::string_view file_name,
                               const JsonFileTexts& texts)
    : path_(folder / file_name),
      backup_path_(folder / (std::string(file_name) + ".bak")),
      lock_path_(folder / (std::string(file_name) + ".lock")),
      texts_(&texts) {}

std::optional<Json> JsonObjectFile::read_object(WhenMissing when_missing) const {
  refuse_if_too_large(path_);
  const user_files::FileRead read = user_files::read_whole_file(path_, kMaxJsonObjectFileBytes);
  if (read.status == user_files::ReadStatus::Missing) {
    if (when_missing == WhenMissing::CreateEmpty) {
      try {
        // Another process may create the file between the read above and this lock; the call below
        // then leaves that file alone.
        const user_files::FileLock lock(lock_path_);
        user_files::create_file_if_missing(path_, "{}");
      } catch (const std::exception& error) {
        common::log_warning(fmt::format("{}: {}", path_.string(), error.what()));
      }
    }
    return std::nullopt;
  }
  if (read.status != user_files::ReadStatus::Read) {
    common::log_warning(fmt::format("{}: {}", path_.string(), read.error));
    return std::nullopt;
  }
  std::optional<Json> content = parse_json(read.text);
  if (!content || !content->is_object()) return std::nullopt;
  return content;
}

void JsonObjectFile::update(const std::function<void(Json&)>& change) const {
  // Declared outside the try so that the lock outlives it and is released only when update returns
  // or throws.
  std::optional<user_files::FileLock> lock;
  try {
    lock.emplace(lock_path_);
  } catch (const std::exception& error) {
    fail(texts_->unwritable, path_, error.what());
  }

  refuse_if_too_large(path_);
  const user_files::FileRead read = user_files::read_whole_file(path_, kMaxJsonObjectFileBytes);
  if (read.status == user_files::ReadStatus::Failed) fail(texts_->unreadable, path_, read.error);
  if (read.status == user_files::ReadStatus::Refused) {
    throw common::DisplayError(fmt::format(fmt::runtime(texts_->refused), read.error), read.error);
  }

  // A missing, blank or null file keeps this empty object as the starting point.
  Json content = Json::object();
  if (read.status == user_files::ReadStatus::Read && !is_blank(read.text)) {
    if (std::optional<Json> parsed = parse_json(read.text)) {
      if (parsed->is_object()) {
        content = std::move(*parsed);
      } else if (!parsed->is_null()) {
        fail(texts_->not_object, path_, "file holds JSON that is not an object");
      }
    } else {
      // Not JSON: the change replaces it, but what the user had may still be
      // recoverable by hand, so keep the old bytes first.
      try {
        user_files::replace_file(backup_path_, read.text);
      } catch (const std::exception& error) {
        fail(texts_->backup_failed, path_, error.what());
      }
      common::log_warning(
          fmt::format("{} was not valid JSON; kept it as {}", path_.string(), backup_path_.string()));
    }
  }

  change(content);

  std::string text;
  // dump throws on strings that are not valid UTF-8, so the text is finished before the file is
  // touched.
  try {
    text = format_json_file(content);
  } catch (const Json::exception& error) {
    fail(texts_->unwritable, path_, error.what());
  }
  try {
    user_files::replace_file(path_, text);
  } catch (const std::exception& error) {
    fail(texts_->unwritable, path_, error.what());
  }
}

// nlohmann's dump(2) already writes exactly this layout (checked byte for
// byte by the tests), so no serializer of our own is needed.
std::string format_json_file(const Json& content) { return content.dump(2); }

}  // namespace tabrivo::templates
