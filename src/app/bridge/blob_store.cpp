/*
 * Keeps payload strings under numeric ids until they are taken, cleared or too old. One mutex
 * guards both the counter and the map. Ids count up from 1 and clearing does not reset them, so a
 * stale id cannot fetch newer content.
 */
#include "app/bridge/blob_store.h"

namespace tabrivo::app {

std::string BlobStore::put(std::string content) {
  const std::lock_guard lock(mutex_);
  std::string id = std::to_string(next_++);
  blobs_.emplace(id, Blob{std::move(content), std::chrono::steady_clock::now()});
  return id;
}

std::optional<std::string> BlobStore::take(const std::string& id) {
  const std::lock_guard lock(mutex_);
  const auto found = blobs_.find(id);
  if (found == blobs_.end()) return std::nullopt;
  std::string content = std::move(found->second.content);
  blobs_.erase(found);
  return content;
}

void BlobStore::clear() {
  const std::lock_guard lock(mutex_);
  blobs_.clear();
}

std::size_t BlobStore::drop_older_than(std::chrono::steady_clock::duration lifetime) {
  std::map<std::string, Blob, std::less<>> dropped;
  {
    const std::lock_guard lock(mutex_);
    const auto oldest_kept = std::chrono::steady_clock::now() - lifetime;
    for (auto blob = blobs_.begin(); blob != blobs_.end();) {
      if (blob->second.kept_at < oldest_kept) {
        // The iterator steps on before extract unlinks its node. The node itself moves to dropped,
        // so no content is copied or freed under the lock.
        dropped.insert(blobs_.extract(blob++));
      } else {
        ++blob;
      }
    }
  }
  // Freed outside the lock: releasing a gigabyte takes a while.
  return dropped.size();
}

std::size_t BlobStore::size() const {
  const std::lock_guard lock(mutex_);
  return blobs_.size();
}

}  // namespace tabrivo::app
