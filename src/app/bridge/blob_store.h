// One-shot blobs: large event payloads wait here until the page fetches them
// once through its transport (custom scheme or HTTP), so a 100 MB grid never
// travels through a script-evaluation string.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tabrivo::app {

class BlobStore {
 public:
  // Keeps `content` and returns the id the page fetches it by. Thread-safe.
  std::string put(std::string content);
  // Hands the blob over and forgets it; nothing for an unknown or taken id.
  std::optional<std::string> take(const std::string& id);
  // Drops every blob (the page that would fetch them has gone).
  void clear();
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::uint64_t next_ = 1;
  std::map<std::string, std::string, std::less<>> blobs_;
};

}  // namespace tabrivo::app
