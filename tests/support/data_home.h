// Points XDG_DATA_HOME (where the program keeps the saved templates and the
// remembered layouts) at a private folder for the life of the object, and
// TMPDIR at an empty one beside it, so a test never reads or changes the
// files of the user who runs it, nor carries over a file of the real
// temporary folder. The earlier values come back afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "private_folder.h"

namespace tabrivo::testing_support {

class ScopedDataHome {
 public:
  ScopedDataHome() : tmpdir_(keep("TMPDIR")), data_home_(keep("XDG_DATA_HOME")) {
    std::filesystem::create_directory(folder_.path() / "tmp");
    ::setenv("TMPDIR", (folder_.path() / "tmp").c_str(), 1);
    ::setenv("XDG_DATA_HOME", folder_.path().c_str(), 1);
  }
  ~ScopedDataHome() {
    restore("TMPDIR", tmpdir_);
    restore("XDG_DATA_HOME", data_home_);
  }
  ScopedDataHome(const ScopedDataHome&) = delete;
  ScopedDataHome& operator=(const ScopedDataHome&) = delete;

  const std::filesystem::path& path() const noexcept { return folder_.path(); }
  // The program's data folder inside it.
  std::filesystem::path data_folder() const { return folder_.path() / "tabrivo"; }

 private:
  static std::optional<std::string> keep(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

  PrivateFolder folder_;
  std::optional<std::string> tmpdir_;
  std::optional<std::string> data_home_;
};

}  // namespace tabrivo::testing_support
