/*
 * Reads, replaces and creates whole files through POSIX descriptors. Both writing functions create
 * their file exclusively and pass it through fill_new_file, which writes, flushes and closes it;
 * replace_file does this under a temporary name and then renames. Reading opens first and judges
 * the opened descriptor afterwards. FileLock is separate: the functions here take no lock
 * themselves, so a caller that reads, changes and writes must hold one around all three steps.
 */
#include "user_files/private_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include "user_files/user_files_texts.h"

namespace tabrivo::user_files {
namespace {

[[noreturn]] void throw_errno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Closes on every path out, reporting nothing; callers that need to know
// whether the data reached the disk call close() themselves.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const noexcept { return fd_; }
  bool valid() const noexcept { return fd_ >= 0; }

  // The member is cleared before closing, so when this throws, the destructor does not close the
  // same number again; another thread may already have been given it.
  void close(const std::string& what) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw_errno(what);
  }

 private:
  int fd_;
};

void write_all(int fd, std::string_view bytes, const std::string& what) {
  // write may accept fewer bytes than asked: if 4 of 10 are taken, the next round offers the
  // remaining 6. An interrupted call that wrote nothing is repeated.
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw_errno(what);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Writes, flushes to disk and closes a file that `fd` has just created.
void fill_new_file(FileDescriptor& file, std::string_view bytes, const std::string& name) {
  write_all(file.get(), bytes, "write " + name);
  // The flush comes before the caller's rename, so that after a power cut the target's name does
  // not lead to content that had not reached the disk.
  if (::fsync(file.get()) != 0) throw_errno("fsync " + name);
  file.close("close " + name);
}

int create_exclusive(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// Makes the rename itself survive a power cut; failure here loses nothing
// that is not already on disk, so it is not reported.
void sync_folder(const std::filesystem::path& folder) {
  // A bare file name has an empty parent path, which stands for the current folder.
  const FileDescriptor directory(
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.valid()) ::fsync(directory.get());
}

FileRead refused(std::string_view text, const std::filesystem::path& path) {
  return {ReadStatus::Refused, {}, fmt::format(fmt::runtime(text), path.string())};
}

}  // namespace

FileRead read_whole_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
  // O_NONBLOCK: a planted FIFO must not hang the open; it is refused below.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.valid()) {
    if (errno == ENOENT) return {ReadStatus::Missing, {}, {}};
    // O_NOFOLLOW makes open fail with ELOOP when the last part of the path is a symbolic link.
    if (errno == ELOOP) return refused(texts::kSymbolicLink, path);
    return {ReadStatus::Failed, {}, std::generic_category().message(errno)};
  }
  struct stat info {};
  // Asking the descriptor rather than the path ties the checks to the very file that is read, even
  // if the path is replaced meanwhile.
  if (::fstat(file.get(), &info) != 0) {
    return {ReadStatus::Failed, {}, std::generic_category().message(errno)};
  }
  if (!S_ISREG(info.st_mode)) return refused(texts::kNotAFile, path);
  if (info.st_uid != ::geteuid()) return refused(texts::kNotOwned, path);
  if (static_cast<std::uint64_t>(info.st_size) > max_bytes) return refused(texts::kTooLarge, path);

  std::string text;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      return {ReadStatus::Failed, {}, std::generic_category().message(errno)};
    }
    text.append(buffer, static_cast<std::size_t>(count));
    // It may have grown since fstat.
    if (text.size() > max_bytes) return refused(texts::kTooLarge, path);
  }
  return {ReadStatus::Read, std::move(text), {}};
}

void replace_file(const std::filesystem::path& path, std::string_view bytes) {
  // Shared by all threads, so two of them replacing the same file get different temporary names.
  static std::atomic<unsigned> next_suffix{0};
  std::filesystem::path beside;
  int fd = -1;
  // A name left by a crashed earlier run is skipped, never reused.
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    beside = path;
    // With process id 4321 and counter 7, "a.json" gives "a.json.4321-7.tmp". It lies in the
    // target's folder because a rename cannot cross file systems.
    beside += "." + std::to_string(::getpid()) + "-" + std::to_string(next_suffix++) + ".tmp";
    fd = create_exclusive(beside);
    if (fd < 0 && errno != EEXIST) throw_errno("create " + beside.string());
  }
  if (fd < 0) throw_errno("create a new file beside " + path.string());

  FileDescriptor file(fd);
  try {
    fill_new_file(file, bytes, beside.string());
    std::filesystem::rename(beside, path);
  } catch (...) {
    // The error code overload keeps a failed removal from throwing in place of the original
    // exception.
    std::error_code ignored;
    std::filesystem::remove(beside, ignored);
    throw;
  }
  sync_folder(path.parent_path());
}

bool create_file_if_missing(const std::filesystem::path& path, std::string_view bytes) {
  // The exclusive create is itself the existence test, so of several processes racing for the
  // name, one gets true.
  FileDescriptor file(create_exclusive(path));
  if (!file.valid()) {
    if (errno == EEXIST) return false;
    throw_errno("create " + path.string());
  }
  fill_new_file(file, bytes, path.string());
  return true;
}

// flock belongs to the open descriptor, so two FileLocks on one path exclude each other within a
// process too.
FileLock::FileLock(const std::filesystem::path& lock_path)
    : fd_(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {
  if (fd_ < 0) throw_errno("open " + lock_path.string());
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    // Saved because close may overwrite errno. The descriptor is closed by hand, as no destructor
    // runs for an object whose constructor throws.
    const int error = errno;
    ::close(fd_);
    throw std::system_error(error, std::generic_category(), "lock " + lock_path.string());
  }
}

FileLock::~FileLock() {
  // Closing the descriptor releases the lock.
  ::close(fd_);
}

}  // namespace tabrivo::user_files
