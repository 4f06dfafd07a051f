// Checks that a folder or file is ours before the program writes into it or
// reads from it: a folder or file of another user, or a symbolic link where
// a file or folder should be, could make us read or overwrite something the
// user never chose.
#pragma once

#include <filesystem>

namespace tabrivo::user_files {

// Throws DisplayError (texts naming `folder`) unless `folder` is a folder,
// not a symbolic link, owned by the effective user and writable by nobody
// else.
void check_private_folder(const std::filesystem::path& folder);

// Creates `folder` (and missing parents) with mode 0700 where missing, then
// checks it as check_private_folder does. Parents that exist are left as they
// are. Throws DisplayError.
void make_private_folder(const std::filesystem::path& folder);

}  // namespace tabrivo::user_files
