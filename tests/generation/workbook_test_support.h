// Helpers of the generation tests: a temporary folder, running the
// independent checkers (openpyxl, LibreOffice) and reading their output.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "generation/import_templates.h"
#include "generation/ooxml/workbook.h"

namespace tabrivo::generation::testing {

// Owns a folder that exists as long as the object does. Copying is disabled because the first copy
// destroyed would delete the folder under the other.
class TempDir {
 public:
  TempDir() {
    std::random_device random;
    // The random number keeps tests that run at the same time in separate folders.
    path_ = std::filesystem::temp_directory_path() / ("tabrivo-gen-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    // The overload with an error code reports a failed removal there instead of throwing out of
    // the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

struct CommandResult {
  // Stays -1 if the command could not be started or did not exit normally.
  int exit_code = -1;
  std::string output;  // stdout and stderr
};

inline std::string shell_quote(const std::string& text) {
  std::string out = "'";
  // A single quote can't be escaped inside single quotes, so it closes the string, adds \' and
  // opens it again: it's becomes 'it'\''s'.
  for (char ch : text) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return out + "'";
}

inline CommandResult run_command(const std::string& command) {
  CommandResult result;
  // popen captures only stdout, so stderr is redirected into it.
  std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) result.output += buffer.data();
  // Waits for the command to end and returns a wait status, from which the exit code must be
  // extracted.
  const int status = ::pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Replaces an existing file; the stream closes on return, so the file can be read right
// afterwards.
inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads a new book on each call, so a test may change its own freely. A style without a template
// throws.
inline ooxml::Workbook template_book(std::string_view style) {
  const auto bytes = template_for_style(style);
  if (!bytes) throw std::runtime_error("no template");
  return ooxml::Workbook::read(std::span<const std::uint8_t>(bytes->data(), bytes->size()));
}

// Runs the openpyxl checker; `extra` are further arguments (already quoted).
inline CommandResult check_with_openpyxl(const std::filesystem::path& xlsx, std::string_view style,
                                         const std::string& extra = {}) {
  return run_command("/usr/bin/python3 " + shell_quote(TABRIVO_CHECK_SCRIPT) + " " + shell_quote(xlsx.string()) +
                     " " + shell_quote(std::string(style)) + " " + extra);
}

}  // namespace tabrivo::generation::testing
