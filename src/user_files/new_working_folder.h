// The platform's part of working_folder(): a fresh folder only this user
// can enter, made under a random name so that no other process can have
// prepared it (user_folders_<platform>.cpp).
#pragma once

#include <filesystem>

namespace tabrivo::user_files {

// Throws common::DisplayError when no folder can be made.
std::filesystem::path new_working_folder();

}  // namespace tabrivo::user_files
