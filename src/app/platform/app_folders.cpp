/*
 * Appends the application id to the per-user data home that user_files determines.
 */
#include "app/platform/app_folders.h"

#include "user_files/user_folders.h"

namespace tabrivo::app {

std::filesystem::path application_data_folder(std::string_view application_id) {
  return user_files::data_home() / application_id;
}

}  // namespace tabrivo::app
