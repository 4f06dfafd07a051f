// The sheets the mapping pages work on, held in the back end under handles.
// A page opens a sheet (open_sheet), reads windows of its rows, and either
// confirms its mapping or lets the handle go. A newer open of the same file
// and sheet replaces the older handle; clearing the conversion lets go of
// all of them. The cells held together stay under a byte limit, so a user
// who opens sheet after sheet gets a message instead of running the machine
// out of memory. All members are safe to call from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "sheets/cached_sheet.h"

namespace tabrivo::sheets {

// Room for a 2,000,000-line journal and a few smaller sheets beside it.
inline constexpr std::size_t kDefaultByteLimit = std::size_t{1536} << 20;

class SheetCache {
 public:
  explicit SheetCache(std::size_t byte_limit = kDefaultByteLimit) : byte_limit_(byte_limit) {}
  SheetCache(const SheetCache&) = delete;
  SheetCache& operator=(const SheetCache&) = delete;
  ~SheetCache();

  // A new handle for `sheet` of the file at `path`, not read yet; an older
  // handle of the same file and sheet is released.
  std::shared_ptr<CachedSheet> open(const std::string& path, const std::string& sheet);

  // Hands the read sheet to its handle. Throws DisplayError (kCacheFull,
  // naming the file and sheet) and releases the handle when the sheets held
  // would exceed the limit; does nothing when the handle was released meanwhile.
  void complete(const std::shared_ptr<CachedSheet>& sheet, intake::ReadSheet read);

  // The open handle, or DisplayError (kSheetClosed) for an unknown or
  // released one.
  std::shared_ptr<CachedSheet> find(std::string_view handle) const;

  // Each lets go of handles; a released handle closes for its readers at
  // once and its cells are freed when the last reader is done. Releasing an
  // unknown handle does nothing.
  void release(std::string_view handle);
  void release_path(std::string_view path);
  void release_all();

  std::size_t open_count() const;
  std::size_t bytes_held() const;
  std::size_t byte_limit() const noexcept { return byte_limit_; }

 private:
  struct Entry {
    std::shared_ptr<CachedSheet> sheet;
    std::size_t bytes = 0;
  };
  using Entries = std::map<std::string, Entry, std::less<>>;

  // Under mutex_: removes the entry, returning its sheet to close outside the lock.
  std::shared_ptr<CachedSheet> take(Entries::iterator entry);

  const std::size_t byte_limit_;
  mutable std::mutex mutex_;
  std::uint64_t last_handle_ = 0;
  std::size_t bytes_held_ = 0;
  Entries entries_;
};

}  // namespace tabrivo::sheets
