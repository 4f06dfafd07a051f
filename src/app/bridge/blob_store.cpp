#include "app/bridge/blob_store.h"

namespace tabrivo::app {

std::string BlobStore::put(std::string content) {
  const std::lock_guard lock(mutex_);
  std::string id = std::to_string(next_++);
  blobs_.emplace(id, std::move(content));
  return id;
}

std::optional<std::string> BlobStore::take(const std::string& id) {
  const std::lock_guard lock(mutex_);
  const auto found = blobs_.find(id);
  if (found == blobs_.end()) return std::nullopt;
  std::string content = std::move(found->second);
  blobs_.erase(found);
  return content;
}

void BlobStore::clear() {
  const std::lock_guard lock(mutex_);
  blobs_.clear();
}

std::size_t BlobStore::size() const {
  const std::lock_guard lock(mutex_);
  return blobs_.size();
}

}  // namespace tabrivo::app
