#include "user_files/owned_paths.h"

#include <windows.h>
// After windows.h: these need its types.
#include <aclapi.h>
#include <fmt/format.h>
#include <sddl.h>

#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "common/display_error.h"
#include "common/path_text.h"
#include "user_files/user_files_texts.h"

namespace tabrivo::user_files {
namespace {

[[noreturn]] void refuse(std::string_view text, const std::filesystem::path& path,
                         std::string detail) {
  const std::string name = common::utf8_of(path);
  throw common::DisplayError(fmt::format(fmt::runtime(text), name), fmt::format("{}: {}", name, detail));
}

std::string last_error_text() {
  return std::system_category().message(static_cast<int>(GetLastError()));
}

// The user this process runs as, from its token.
std::vector<unsigned char> current_user_sid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  const bool read = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  CloseHandle(token);
  if (!read) return {};
  const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  const DWORD length = GetLengthSid(sid);
  const auto* bytes = static_cast<const unsigned char*>(sid);
  return {bytes, bytes + length};
}

// Whether `owner` is the user, or the Administrators group that owns what an
// elevated program of the same user creates.
bool owned_by_us(PSID owner) {
  std::vector<unsigned char> user = current_user_sid();
  if (!user.empty() && EqualSid(owner, user.data())) return true;
  return IsWellKnownSid(owner, WinBuiltinAdministratorsSid) != FALSE;
}

}  // namespace

// Windows has no mode bits: the folders live in the user's own profile
// (%LOCALAPPDATA%, %TEMP%), whose inherited access list admits only the user,
// SYSTEM and the administrators. What is checked is what a planted path
// would change: a reparse point (link or junction) instead of a folder, or a
// folder another user owns.
void check_private_folder(const std::filesystem::path& folder) {
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) refuse(texts::kCreateFolderFailed, folder, last_error_text());
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) refuse(texts::kSymbolicLink, folder, "reparse point");
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) refuse(texts::kNotAFolder, folder, "not a folder");

  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD status = GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                                             &owner, nullptr, nullptr, nullptr, &descriptor);
  if (status != ERROR_SUCCESS) {
    refuse(texts::kCreateFolderFailed, folder, std::system_category().message(static_cast<int>(status)));
  }
  const std::unique_ptr<void, decltype(&LocalFree)> free_descriptor(descriptor, &LocalFree);
  if (owner != nullptr && !owned_by_us(owner)) {
    LPWSTR text = nullptr;
    std::string sid = "another user";
    if (ConvertSidToStringSidW(owner, &text)) {
      sid = common::utf8_of(std::filesystem::path(text));
      LocalFree(text);
    }
    refuse(texts::kNotOwned, folder, fmt::format("owned by {}", sid));
  }
}

void make_private_folder(const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::path parent = folder.parent_path();
  if (!parent.empty() && !std::filesystem::exists(parent, error)) {
    std::filesystem::create_directories(parent, error);
    if (error) refuse(texts::kCreateFolderFailed, parent, error.message());
  }
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    refuse(texts::kCreateFolderFailed, folder, last_error_text());
  }
  check_private_folder(folder);
}

}  // namespace tabrivo::user_files
