/*
 * Does the exclusive creation with the wide-character C runtime calls, then turns the descriptor
 * into the stream that the shared commit() and destructor close.
 */
#include "common/temporary_beside.h"

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>

#include "common/path_text.h"

namespace tabrivo::common {

TemporaryBeside::TemporaryBeside(const std::filesystem::path& target) : target_(target) {
  // Atomic and shared by all instances in the process, so two threads saving beside one target
  // draw different numbers.
  static std::atomic<unsigned> next_suffix{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = target;
    // For target a.xlsx, process 4120 and counter 0 the name is a.xlsx.4120-0.saving, in the
    // target's own folder.
    path_ += "." + std::to_string(::_getpid()) + "-" + std::to_string(next_suffix++) + ".saving";
    // The UTF-16 path: Chinese folder names are the usual case here.
    const int fd = ::_wopen(path_.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                            _S_IREAD | _S_IWRITE);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      throw std::system_error(errno, std::generic_category(), "create " + utf8_of(path_));
    }
    file_ = ::_fdopen(fd, "wb");
    if (file_ == nullptr) {
      const int error = errno;
      ::_close(fd);
      ::_wunlink(path_.c_str());
      throw std::system_error(error, std::generic_category(), "open " + utf8_of(path_));
    }
    return;
  }
  throw std::system_error(EEXIST, std::generic_category(), "create a new file beside " + utf8_of(target));
}

}  // namespace tabrivo::common
