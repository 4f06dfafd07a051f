#include <mutex>
#include <optional>
#include <system_error>

#include "user_files/new_working_folder.h"
#include "user_files/user_folders.h"

// The working folder is made once per process, on first use, and removed at
// exit; how it is made is the platform's (new_working_folder).
namespace tabrivo::user_files {
namespace {

std::mutex& working_folder_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<std::filesystem::path>& made_working_folder() {
  static std::optional<std::filesystem::path> folder;
  return folder;
}

}  // namespace

const std::filesystem::path& working_folder() {
  const std::lock_guard lock(working_folder_mutex());
  std::optional<std::filesystem::path>& made = made_working_folder();
  if (!made) made = new_working_folder();
  return *made;
}

void remove_working_folder() noexcept {
  const std::lock_guard lock(working_folder_mutex());
  std::optional<std::filesystem::path>& made = made_working_folder();
  if (!made) return;
  std::error_code ignored;
  std::filesystem::remove_all(*made, ignored);
  made.reset();
}

}  // namespace tabrivo::user_files
