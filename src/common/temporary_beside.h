// A new file beside a target, to be renamed over it once complete: readers
// see the old file or the whole new one, and two writers aiming at the same
// target (two runs into one folder) never share a temporary file.
#pragma once

#include <cstdio>
#include <filesystem>

namespace tabrivo::common {

class TemporaryBeside {
 public:
  // Creates "{target}.{process id}-{counter}.saving", exclusively: a name
  // left by a crash or used by another process is skipped, never reused.
  // Throws std::system_error when no file can be created.
  explicit TemporaryBeside(const std::filesystem::path& target);
  // Closes and removes the file unless commit() succeeded.
  ~TemporaryBeside();
  TemporaryBeside(const TemporaryBeside&) = delete;
  TemporaryBeside& operator=(const TemporaryBeside&) = delete;

  std::FILE* file() const noexcept { return file_; }
  const std::filesystem::path& path() const noexcept { return path_; }

  // Flushes, closes and renames the file over the target. Throws
  // std::runtime_error (and removes the file) when any step fails.
  void commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  bool committed_ = false;
};

}  // namespace tabrivo::common
