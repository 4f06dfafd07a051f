/*
 * Creates folders and tests that they belong to this user, reporting each failure as a
 * DisplayError. make_private_folder ends in check_private_folder, so a folder that was already
 * there passes the same tests as a new one.
 */
#include "user_files/owned_paths.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "common/display_error.h"
#include "user_files/user_files_texts.h"

namespace tabrivo::user_files {
namespace {

[[noreturn]] void refuse(std::string_view text, const std::filesystem::path& path,
                         std::string detail) {
  throw common::DisplayError(fmt::format(fmt::runtime(text), path.string()),
                             fmt::format("{}: {}", path.string(), detail));
}

}  // namespace

void check_private_folder(const std::filesystem::path& folder) {
  struct stat status {};
  // lstat describes a link itself; stat would follow it and the symbolic link test below could not
  // match.
  if (::lstat(folder.c_str(), &status) != 0) {
    refuse(texts::kCreateFolderFailed, folder, std::strerror(errno));
  }
  if (S_ISLNK(status.st_mode)) refuse(texts::kSymbolicLink, folder, "symbolic link");
  if (!S_ISDIR(status.st_mode)) refuse(texts::kNotAFolder, folder, "not a folder");
  if (status.st_uid != ::geteuid()) {
    refuse(texts::kNotOwned, folder, fmt::format("owned by uid {}", status.st_uid));
  }
  // Write permission for group or others is refused, reading is not: 0755 passes, 0775 does not.
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    refuse(texts::kOpenToOthers, folder, fmt::format("mode {:o}", status.st_mode & 07777));
  }
}

void make_private_folder(const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::path parent = folder.parent_path();
  if (!parent.empty() && !std::filesystem::exists(parent, error)) {
    std::filesystem::create_directories(parent, error);
    if (error) refuse(texts::kCreateFolderFailed, parent, error.message());
  }
  // EEXIST may also mean a file or a link has that name, which the check below then refuses.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    refuse(texts::kCreateFolderFailed, folder, std::strerror(errno));
  }
  check_private_folder(folder);
}

}  // namespace tabrivo::user_files
