#include "help/help_files.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include "common/display_error.h"
#include "common/log.h"
#include "help/help_settings.h"
#include "help/help_texts.h"

namespace tabrivo::help {
namespace {

std::string errno_text() { return std::strerror(errno); }

// A file descriptor closed on every path.
class File {
 public:
  explicit File(int descriptor) : descriptor_(descriptor) {}
  ~File() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  File(File&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File& operator=(File&&) = delete;

  int get() const { return descriptor_; }
  bool is_open() const { return descriptor_ >= 0; }

  // Closes and reports whether the last writes reached the file.
  bool close() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return ::close(descriptor) == 0;
  }

 private:
  int descriptor_;
};

// Opens `path` for writing from its start, creating it if needed, but never
// through a symbolic link and never a file of another user or of another
// kind. On failure returns a closed File and sets `why`.
File open_for_replacing(const std::filesystem::path& path, std::string& why) {
  File file(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.is_open()) {
    why = errno == ELOOP ? "it is a symbolic link" : errno_text();
    return File(-1);
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) {
    why = errno_text();
    return File(-1);
  }
  if (!S_ISREG(status.st_mode)) {
    why = "it is not a regular file";
    return File(-1);
  }
  if (status.st_uid != ::geteuid()) {
    why = "it belongs to another user";
    return File(-1);
  }
  if (::ftruncate(file.get(), 0) != 0) {
    why = errno_text();
    return File(-1);
  }
  return file;
}

bool write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Copies the file at `source` to `target`; returns the failure's text, or
// nothing on success.
std::string copy_contents(const std::filesystem::path& source, const std::filesystem::path& target) {
  const File input(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!input.is_open()) return fmt::format("cannot open {}: {}", source.native(), errno_text());
  std::string why;
  File output = open_for_replacing(target, why);
  if (!output.is_open()) return fmt::format("cannot replace {}: {}", target.native(), why);

  std::array<char, 64 * 1024> buffer{};
  for (;;) {
    const ssize_t got = ::read(input.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fmt::format("cannot read {}: {}", source.native(), errno_text());
    if (got == 0) break;
    if (!write_all(output.get(), {buffer.data(), static_cast<std::size_t>(got)})) {
      return fmt::format("cannot write {}: {}", target.native(), errno_text());
    }
  }
  if (!output.close()) return fmt::format("cannot write {}: {}", target.native(), errno_text());
  return {};
}

}  // namespace

std::filesystem::path write_help_files(const std::filesystem::path& folder,
                                       std::string_view help_file) {
  const std::filesystem::path temporary = folder / kTemporaryFileName;
  std::string why;
  File file = open_for_replacing(temporary, why);
  if (!file.is_open()) {
    throw common::DisplayError(std::string(texts::kCreateFailed),
                               fmt::format("{}: {}", temporary.native(), why));
  }
  // Closed before the copy, so the copy sees every byte.
  if (!write_all(file.get(), help_file) || !file.close()) {
    throw common::DisplayError(std::string(texts::kWriteFailed),
                               fmt::format("{}: {}", temporary.native(), errno_text()));
  }

  const std::filesystem::path shown = folder / kShownFileName;
  const std::string copy_failure = copy_contents(temporary, shown);
  if (copy_failure.empty()) {
    common::log_info("File copied successfully");
  } else {
    common::log_warning(fmt::format("Failed to copy file: {}", copy_failure));
  }
  return shown;
}

}  // namespace tabrivo::help
