// A fresh folder under the test temp directory, removed with everything in it
// when the test ends, so template files of different tests never meet.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tabrivo::testing_support {

// Each object owns one folder, so copying is deleted: two copies would both remove it.
class PrivateFolder {
 public:
  PrivateFolder() {
    static std::atomic<int> counter{0};
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id separates test programs running at once and the counter separates folders
    // within one process, giving for example "tabrivo-4242-0-SomeTest". Outside a running test
    // there is no test info and "folder" takes the name's place.
    path_ = std::filesystem::path(::testing::TempDir()) /
            ("tabrivo-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
             (test ? test->name() : "folder"));
    // Process ids are reused, so a run that crashed may have left a folder of this very name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~PrivateFolder() {
    std::error_code ignored;
    // The overload with an error code does not throw on a failed removal, which in a destructor
    // would end the whole test program.
    std::filesystem::remove_all(path_, ignored);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::filesystem::path& path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream input(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream output(path, std::ios::binary | std::ios::trunc);
  output.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tabrivo::testing_support
