/*
 * Maps handles to open sheets and keeps the sum of their bytes within a limit. open() registers a
 * sheet without cells, complete() books its size and hands it the cells, and the release functions
 * take entries out and close their sheets. The cache's mutex guards the map, the byte sum and the
 * handle counter, while each sheet guards its own content with its own mutex.
 */
#include "sheets/sheet_cache.h"

#include <fmt/format.h>

#include <filesystem>
#include <vector>

#include "common/display_error.h"
#include "common/path_text.h"
#include "sheets/sheet_texts.h"

namespace tabrivo::sheets {
namespace {

// Called without the cache's mutex: close() needs the sheet's mutex, which with_complete() holds
// for as long as its callback runs, and other calls to the cache would have to wait for that too.
void close_all(const std::vector<std::shared_ptr<CachedSheet>>& sheets) {
  for (const auto& sheet : sheets) sheet->close(std::string(texts::kSheetClosed));
}

}  // namespace

// Closing wakes threads that still share a sheet and wait for its cells.
SheetCache::~SheetCache() { release_all(); }

std::shared_ptr<CachedSheet> SheetCache::open(const std::string& path, const std::string& sheet) {
  std::vector<std::shared_ptr<CachedSheet>> replaced;
  std::shared_ptr<CachedSheet> opened;
  {
    std::lock_guard lock(mutex_);
    for (auto entry = entries_.begin(); entry != entries_.end();) {
      const auto& held = *entry->second.sheet;
      if (held.path() == path && held.sheet() == sheet) {
        // Steps on before take() erases the entry; erasing from a map invalidates only the erased
        // iterator.
        replaced.push_back(take(entry++));
      } else {
        ++entry;
      }
    }
    // Handles are never reused, so a page holding an old one can only ever
    // be told it is closed.
    opened = std::make_shared<CachedSheet>(fmt::format("h{}", ++last_handle_), path, sheet);
    entries_.emplace(opened->handle(), Entry{opened, 0});
  }
  close_all(replaced);
  return opened;
}

void SheetCache::complete(const std::shared_ptr<CachedSheet>& sheet, intake::ReadSheet read) {
  const std::size_t bytes = sheet_bytes(read);
  {
    std::lock_guard lock(mutex_);
    const auto entry = entries_.find(sheet->handle());
    if (entry == entries_.end()) return;
    // A sheet not yet complete is booked with 0 bytes, so the sum covers only the others. With
    // 1000 MB held and a limit of 1536 MB, a sheet of 536 MB still fits and one of 537 MB is
    // refused.
    if (bytes_held_ + bytes > byte_limit_) {
      const auto taken = take(entry);
      // The read's cells go when `read` does; the handle is closed for
      // anyone waiting on it with the same text the reader sends.
      const std::string file_name = common::utf8_of(common::path_from_utf8(sheet->path()).filename());
      const std::string message = fmt::format(fmt::runtime(texts::kCacheFull), file_name, sheet->sheet(),
                                              byte_limit_ >> 20);
      taken->close(message);
      throw common::DisplayError(message, fmt::format("sheet cache: {} bytes held, {} more refused (limit {})",
                                                      bytes_held_, bytes, byte_limit_));
    }
    // Booked under the same lock as the check, so two reads ending together cannot both claim the
    // same room.
    entry->second.bytes = bytes;
    bytes_held_ += bytes;
  }
  // A release can come in between; the sheet is closed by then and drops the cells.
  sheet->complete(std::move(read));
}

std::shared_ptr<CachedSheet> SheetCache::find(std::string_view handle) const {
  std::lock_guard lock(mutex_);
  const auto entry = entries_.find(handle);
  if (entry == entries_.end()) {
    throw common::DisplayError(std::string(texts::kSheetClosed), fmt::format("no open sheet handle '{}'", handle));
  }
  // The shared pointer keeps the sheet alive, but a release can still close it, and its rows then
  // throw.
  return entry->second.sheet;
}

void SheetCache::release(std::string_view handle) {
  std::shared_ptr<CachedSheet> released;
  {
    std::lock_guard lock(mutex_);
    const auto entry = entries_.find(handle);
    if (entry == entries_.end()) return;
    released = take(entry);
  }
  released->close(std::string(texts::kSheetClosed));
}

void SheetCache::release_path(std::string_view path) {
  std::vector<std::shared_ptr<CachedSheet>> released;
  {
    std::lock_guard lock(mutex_);
    for (auto entry = entries_.begin(); entry != entries_.end();) {
      // Compares the text as it stands, so another spelling of the same path does not match.
      if (entry->second.sheet->path() == path) {
        released.push_back(take(entry++));
      } else {
        ++entry;
      }
    }
  }
  close_all(released);
}

void SheetCache::release_all() {
  std::vector<std::shared_ptr<CachedSheet>> released;
  {
    std::lock_guard lock(mutex_);
    while (!entries_.empty()) released.push_back(take(entries_.begin()));
  }
  close_all(released);
}

std::size_t SheetCache::open_count() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::size_t SheetCache::bytes_held() const {
  std::lock_guard lock(mutex_);
  return bytes_held_;
}

// Gives back what complete() booked, 0 for a sheet still being read. The pointer is moved out
// first because erasing destroys the entry.
std::shared_ptr<CachedSheet> SheetCache::take(Entries::iterator entry) {
  bytes_held_ -= entry->second.bytes;
  auto sheet = std::move(entry->second.sheet);
  entries_.erase(entry);
  return sheet;
}

}  // namespace tabrivo::sheets
