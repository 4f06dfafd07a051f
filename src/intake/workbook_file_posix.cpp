#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "intake/workbook.h"
#include "intake/workbook_file.h"

namespace tabrivo::intake {

OpenedFile open_checked(const std::filesystem::path& path) {
  // Opened without waiting, so that a pipe or device under a workbook's
  // name is refused at once instead of blocking the read until a writer
  // comes; errno tells permission from absence, which the user acts on
  // differently.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    const int error = errno;
    const auto cause = error == EACCES || error == EPERM   ? FailureCause::NoPermission
                       : error == EBUSY || error == ETXTBSY ? FailureCause::Locked
                                                            : FailureCause::Unreadable;
    throw WorkbookOpenError("cannot open " + path.string() + ": " + std::strerror(error), cause);
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    throw WorkbookOpenError(path.string() + " is not a regular file", FailureCause::NotRegularFile);
  }
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  FileHandle file(::fdopen(descriptor, "rb"), &std::fclose);
  if (!file) {
    ::close(descriptor);
    throw WorkbookOpenError("cannot open " + path.string() + ": " + std::strerror(errno), FailureCause::Unreadable);
  }
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (size > kMaxWorkbookFileBytes) {
    throw WorkbookOpenError(path.string() + " holds " + std::to_string(size) + " bytes, more than the limit of " +
                                std::to_string(kMaxWorkbookFileBytes),
                            FailureCause::TooLarge);
  }
  return {std::move(file), size};
}

}  // namespace tabrivo::intake
