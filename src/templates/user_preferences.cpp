/*
 * Reads and writes a small JSON settings object in the user's data folder. read starts from the
 * defaults and takes over a stored member only if it has the right kind, so one bad member does
 * not cost the other. change edits just the members it is given, inside one file update, and
 * leaves other keys as they are.
 */
#include "templates/user_preferences.h"

#include <fmt/format.h>

#include "common/display_error.h"
#include "templates/json_object_file.h"
#include "user_files/user_folders.h"

namespace tabrivo::templates {
namespace {

constexpr JsonFileTexts kTexts{
    "设置文件内容不是有效的设置，请修复或删除文件 {}",
    "无法读取设置文件 {}",
    "无法保存设置：无法写入设置文件 {}",
    "无法保存设置：{}",
    "无法保存设置：设置文件已损坏且无法备份，未做修改 {}",
};
constexpr std::string_view kFolderTooLong = "文件夹路径过长（超过{}字节），不记住为上次使用的文件夹";

// Both names serve the file and the page's reply, so renaming one would lose the stored value and
// change the reply.
constexpr std::string_view kAgreed = "statementsAgreed";
constexpr std::string_view kLastFolder = "lastFolder";

JsonObjectFile file_in(const std::filesystem::path& folder) {
  return JsonObjectFile(folder, kPreferencesFileName, kTexts);
}

}  // namespace

UserPreferences UserPreferences::in_data_folder() { return UserPreferences(user_files::data_folder()); }

Preferences UserPreferences::read() const {
  Preferences preferences;
  const auto content = file_in(folder_).read_object();
  if (!content) return preferences;
  if (const auto agreed = content->find(kAgreed); agreed != content->end() && agreed->is_boolean()) {
    preferences.statements_agreed = agreed->get<bool>();
  }
  if (const auto folder = content->find(kLastFolder); folder != content->end() && folder->is_string()) {
    auto text = folder->get<std::string>();
    // An overlong text leaves last_folder empty; exactly 4096 bytes still passes, as it does in
    // change.
    if (text.size() <= kMaxRememberedFolderBytes) preferences.last_folder = std::move(text);
  }
  return preferences;
}

void UserPreferences::change(const PreferencesChange& change) const {
  // Checked before the update starts, so an overlong folder also keeps a statements_agreed in the
  // same change from being written.
  if (change.last_folder && change.last_folder->size() > kMaxRememberedFolderBytes) {
    throw common::DisplayError(fmt::format(fmt::runtime(kFolderTooLong), kMaxRememberedFolderBytes));
  }
  file_in(folder_).update([&change](Json& content) {
    // The test is whether a value was given, not what it is: false is written too, and an empty
    // folder text clears the remembered one.
    if (change.statements_agreed) content[std::string(kAgreed)] = *change.statements_agreed;
    if (change.last_folder) content[std::string(kLastFolder)] = *change.last_folder;
  });
}

Json preferences_json(const Preferences& preferences) {
  return Json{{std::string(kAgreed), preferences.statements_agreed},
              {std::string(kLastFolder), preferences.last_folder}};
}

}  // namespace tabrivo::templates
