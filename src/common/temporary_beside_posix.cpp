/*
 * Reserves a fresh name with an exclusive open and wraps the descriptor in the stream that file()
 * hands out and commit() later closes.
 */
#include "common/temporary_beside.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>

namespace tabrivo::common {

TemporaryBeside::TemporaryBeside(const std::filesystem::path& target) : target_(target) {
  static std::atomic<unsigned> next_suffix{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = target;
    path_ += "." + std::to_string(::getpid()) + "-" + std::to_string(next_suffix++) + ".saving";
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      // Only a name already taken earns another try, with the next counter value.
      if (errno == EEXIST) continue;
      throw std::system_error(errno, std::generic_category(), "create " + path_.string());
    }
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
      // close and unlink may change errno, and the destructor does not run for a constructor that
      // throws, so the cleanup happens here.
      const int error = errno;
      ::close(fd);
      ::unlink(path_.c_str());
      throw std::system_error(error, std::generic_category(), "open " + path_.string());
    }
    return;
  }
  throw std::system_error(EEXIST, std::generic_category(), "create a new file beside " + target.string());
}

}  // namespace tabrivo::common
